#include "PostgresDatabase.h"

#include "DatabaseSchema.h"
#include "EngineMessages.h"
#include "EngineSchema.h"
#include "Exception.h"
#include "PostgresConnection.h"
#include "PostgresMessages.h"
#include "PostgresStatement.h"
#include "Statement.h"

#include <QFileInfo>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

namespace {

using SqliteHandle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

SqliteHandle openSqlite(const QString& path, int flags)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    SqliteHandle db(handle, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw EngineMessages::openError(path, rc);
    return db;
}

// The database file whose rows are copied, opened read-only; it must hold the program's tables
// and no column that the server's tables could not take.
SqliteHandle openSource(const QString& path)
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(absolutePath).isFile())
        throw EngineMessages::openError(absolutePath, SQLITE_CANTOPEN);
    SqliteHandle db = openSqlite(absolutePath, SQLITE_OPEN_READONLY);
    // The tables in the order that keeps every reference pointing at a row already copied.
    for (const DatabaseSchema::Table& table : DatabaseSchema::tables()) {
        QStringList present;
        Statement columns(db.get(), QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        columns.bind(1, table.name);
        for (const RowValues& row : columns.fetchAll())
            present << row[0].toString();
        if (present.isEmpty())
            throw EDatabaseError(
                QStringLiteral("В файле «%1» нет таблицы «%2»").arg(absolutePath, table.name));
        const QStringList described = table.columnNames();
        for (const QString& column : present) {
            if (!described.contains(column))
                throw EDatabaseError(
                    QStringLiteral(
                        "Столбец «%1» таблицы «%2» файла «%3» в схеме сервера не предусмотрен; "
                        "его значения не перенести")
                        .arg(column, table.name, absolutePath));
        }
        for (const QString& column : described) {
            if (!present.contains(column))
                throw EDatabaseError(QStringLiteral("В таблице «%1» файла «%2» нет столбца «%3»")
                                         .arg(table.name, absolutePath, column));
        }
    }
    return db;
}

// Demo rows made as for a new database file, in memory, and then copied like a file's rows.
SqliteHandle demoSource(const DemoSize& size)
{
    SqliteHandle db =
        openSqlite(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char* error = nullptr;
    const QByteArray script = DatabaseSchema::sqlite().toUtf8();
    if (const int rc = sqlite3_exec(db.get(), script.constData(), nullptr, nullptr, &error);
        rc != SQLITE_OK) {
        sqlite3_free(error);
        throw EngineMessages::lastError(db.get(), rc);
    }
    addDemoRows(db.get(), size);
    return db;
}

void requireEmpty(PostgresConnection& server)
{
    PostgresStatement encoding(
        server, QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database "
                               "WHERE datname = current_database()"));
    const QString name = encoding.query().rows.at(0).at(0).toString();
    if (name != QLatin1String("UTF8"))
        throw EDatabaseError(
            QStringLiteral("База данных на сервере в кодировке %1; программе нужна UTF8 "
                           "(createdb -E UTF8 -T template0)")
                .arg(name));
    PostgresStatement tables(
        server, QStringLiteral("SELECT table_name FROM information_schema.tables "
                               "WHERE table_schema = current_schema() ORDER BY table_name"));
    QStringList names;
    for (const RowValues& row : tables.query().rows)
        names << row[0].toString();
    if (!names.isEmpty())
        throw EDatabaseError(
            QStringLiteral("База данных не пуста (в ней есть таблицы %1); таблицы программы "
                           "создаются только в пустой базе")
                .arg(names.join(QStringLiteral(", "))));
}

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
        line += QByteArray::number(value.toDouble(), 'g', 17);
        return;
    default:
        break;
    }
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

// Streams the rows of `read` into the server's table with COPY, the fastest way in: a file of
// two million load rows arrives in seconds, not minutes, and is never held in memory whole.
void copyTable(Statement& read, PostgresConnection& server, const QString& copySql)
{
    pg_conn* conn = server.handle();
    using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;
    {
        Result start(PQexec(conn, copySql.toUtf8().constData()), PQclear);
        if (PQresultStatus(start.get()) != PGRES_COPY_IN)
            throw PostgresMessages::statementError(conn, start.get(), copySql);
    }
    QByteArray chunk;
    bool sent = true;
    while (sent && read.step()) {
        const RowValues row = read.row();
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                chunk += '\t';
            appendCopyField(chunk, row[i]);
        }
        chunk += '\n';
        if (chunk.size() >= 1 << 16) {
            sent = PQputCopyData(conn, chunk.constData(), int(chunk.size())) == 1;
            chunk.clear();
        }
    }
    read.reset();
    if (sent && !chunk.isEmpty())
        sent = PQputCopyData(conn, chunk.constData(), int(chunk.size())) == 1;
    if (sent)
        PQputCopyEnd(conn, nullptr);
    // The server's verdict on the rows comes with the end of the copy.
    Result end(PQgetResult(conn), PQclear);
    const bool ok = PQresultStatus(end.get()) == PGRES_COMMAND_OK;
    EEngineError error = ok ? EEngineError(QString(), 0, 0)
                            : PostgresMessages::statementError(conn, end.get(), copySql);
    while (PGresult* rest = PQgetResult(conn))
        PQclear(rest);
    if (!ok)
        throw error;
}

void copyRows(sqlite3* source, PostgresConnection& server)
{
    for (const DatabaseSchema::Table& table : DatabaseSchema::tables()) {
        QStringList quotedColumns;
        for (const DatabaseSchema::Column& column : table.columns)
            quotedColumns << EngineSchema::quoted(column.name);
        const QString tableName = EngineSchema::quoted(table.name);
        Statement read(source, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                   .arg(quotedColumns.join(QStringLiteral(", ")), tableName,
                                        quotedColumns.front()));
        copyTable(read, server,
                  QStringLiteral("COPY %1 (%2) FROM STDIN")
                      .arg(tableName, quotedColumns.join(QStringLiteral(", "))));
        // New rows made on the server take keys after the largest one copied.
        PostgresStatement sequence(server,
                                   QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                                  "COALESCE(max(%1), 0) + 1, false) FROM %2")
                                       .arg(quotedColumns.front(), tableName));
        sequence.bind(1, tableName);
        sequence.bind(2, table.key().name);
        sequence.query();
    }
}

// Ends the transaction that failed. The first failure is the one to report: a rollback that
// fails as well (the connection broke, which ended the transaction already) is not.
void rollBack(PostgresConnection& server) noexcept
{
    try {
        if (server.connected())
            server.executeScript(QStringLiteral("ROLLBACK"));
    } catch (const Exception&) {}
}

} // namespace

namespace PostgresDatabase {

void create(const QString& conninfo, const std::optional<DemoSize>& demo, const QString& fromFile)
{
    SqliteHandle source(nullptr, sqlite3_close_v2);
    if (!fromFile.isEmpty())
        source = openSource(fromFile);
    else if (demo)
        source = demoSource(*demo);

    PostgresConnection server(conninfo);
    server.open();
    requireEmpty(server);
    server.executeScript(QStringLiteral("BEGIN"));
    try {
        server.executeScript(DatabaseSchema::postgresql());
        if (source)
            copyRows(source.get(), server);
        server.executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        rollBack(server);
        throw;
    }
}

} // namespace PostgresDatabase
