/*
 * Streams rows into PostgreSQL with COPY in its text format, pulling them one at a time from a
 * callback until it returns false. Each row becomes a tab-separated line in a buffer that is sent
 * in chunks. The connection stays in copy mode until the end, so the callback must not run
 * statements on it.
 */
#include "PostgresCopyIn.h"

#include "PostgresConnection.h"
#include "PostgresMessages.h"
#include "PostgresResult.h"

#include <libpq-fe.h>

namespace {

// One value in COPY's text format: \N for NULL, the characters that end a field or a line
// escaped.
void appendCopyField(QByteArray& line, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        line += "\\N";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        line += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Double:
        // 17 significant digits let a double be read back exactly: 0.1 goes as
        // 0.10000000000000001.
        line += QByteArray::number(value.toDouble(), 'g', 17);
        return;
    default:
        break;
    }
    // Doubling the backslash keeps a text of \N apart from NULL; an empty text gives an empty
    // field.
    for (const char c : value.toString().toUtf8()) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

} // namespace

namespace PostgresCopyIn {

void run(PostgresConnection& server, const QString& copySql,
         const std::function<bool(RowValues&)>& next)
{
    pg_conn* conn = server.handle();
    {
        const PostgresResult start(PQexec(conn, copySql.toUtf8().constData()));
        if (PQresultStatus(start.get()) != PGRES_COPY_IN)
            throw PostgresMessages::statementError(conn, start.get(), copySql);
    }
    QByteArray chunk;
    bool sent = true;
    RowValues row;
    while (sent && next(row)) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                chunk += '\t';
            appendCopyField(chunk, row[i]);
        }
        chunk += '\n';
        // Checked only after a whole row, so a chunk can exceed 65536 bytes.
        if (chunk.size() >= 1 << 16) {
            sent = PQputCopyData(conn, chunk.constData(), int(chunk.size())) == 1;
            chunk.clear();
        }
    }
    if (sent && !chunk.isEmpty())
        sent = PQputCopyData(conn, chunk.constData(), int(chunk.size())) == 1;
    if (sent)
        PQputCopyEnd(conn, nullptr);
    // The server's verdict on the rows comes with the end of the copy.
    const PostgresResult end(PQgetResult(conn));
    const bool ok = PQresultStatus(end.get()) == PGRES_COMMAND_OK;
    // Built before the loop below fetches further results, while the failed one is at hand.
    EEngineError error = ok ? EEngineError(QString(), EEngineError::Kind::other)
                            : PostgresMessages::statementError(conn, end.get(), copySql);
    // libpq takes no new command until PQgetResult has returned null.
    while (PostgresResult(PQgetResult(conn)))
        continue;
    if (!ok)
        throw error;
}

} // namespace PostgresCopyIn
