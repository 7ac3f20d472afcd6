/*
 * Creates a database on the shared PostgreSQL server, fills it through that server object and then
 * opens a libpq connection of its own. The database must exist and m_name be set before conninfo()
 * can name it. Calls with values, and all reads, end in rows(), while plain scripts take the
 * direct path in exec(). Both paths run a statement a second time if reconnected() has just
 * restored a broken connection.
 */
#include "TempServerDatabase.h"

#include "PostgresServer.h"

#include <QFile>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

QVariant cell(const PGresult* result, int row, int column)
{
    // NULL has to be tested first, because PQgetvalue gives an empty string for it, the same as
    // for empty text.
    if (PQgetisnull(result, row, column))
        return {};
    const QString text = QString::fromUtf8(PQgetvalue(result, row, column));
    switch (PQftype(result, column)) {
    // Only these types become numbers. A count(*) is int8 and arrives as qint64, but a sum over
    // int8 is numeric and stays a QString.
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return QVariant(text.toLongLong());
    default:
        return QVariant(text);
    }
}

} // namespace

void TempServerDatabase::Finisher::operator()(pg_conn* conn) const
{
    PQfinish(conn);
}

TempServerDatabase::TempServerDatabase(bool withSchema)
{
    PostgresServer& server = PostgresServer::shared();
    m_name = server.createDatabase();
    if (withSchema) {
        // The tables, then the triggers that announce their changes, as newdb makes them.
        for (const char* path : {TARVELO_POSTGRESQL_SCHEMA, TARVELO_POSTGRESQL_CHANGES}) {
            QFile schema(QString::fromUtf8(path));
            if (!schema.open(QIODevice::ReadOnly))
                throw std::runtime_error(std::string("cannot read ") + path);
            server.exec(m_name, QString::fromUtf8(schema.readAll()));
        }
    }
    // m_conn takes ownership before the check, so a failed connection can still supply its message
    // and is then freed.
    m_conn.reset(PQconnectdb(conninfo().toUtf8().constData()));
    if (PQstatus(m_conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test database: ") + PQerrorMessage(m_conn.get()));
}

// Closes the connection only; nothing here drops the database from the server.
TempServerDatabase::~TempServerDatabase() = default;

// True means the connection was broken and works again, so the caller should repeat its statement.
// False means it was intact or could not be restored, and the caller judges the result it already
// has. A unique violation carries SQLSTATE 23505 and so is not repeated; a null result counts as
// broken.
bool TempServerDatabase::reconnected(const PGresult* failed) const
{
    // libpq's own failure, with no SQLSTATE, is a connection that broke; after a crash of the
    // server it may come before libpq has marked the connection bad.
    const bool broken = PQstatus(m_conn.get()) == CONNECTION_BAD
                        || (PQresultStatus(failed) == PGRES_FATAL_ERROR
                            && !PQresultErrorField(failed, PG_DIAG_SQLSTATE));
    if (!broken)
        return false;
    // The reset opens a new session with the same parameters: an open transaction, temporary
    // tables and SET values are lost.
    PQreset(m_conn.get());
    return PQstatus(m_conn.get()) == CONNECTION_OK;
}

QString TempServerDatabase::conninfo(const QString& user) const
{
    return PostgresServer::shared().conninfo(m_name, user);
}

void TempServerDatabase::exec(const QString& sql, const QVariantList& values) const
{
    if (!values.isEmpty()) {
        rows(sql, values);
        return;
    }
    // PQexec accepts several statements and returns the last one's result, or the error at which
    // it stopped. PQexecParams, used by rows(), accepts just one.
    Result result(PQexec(m_conn.get(), sql.toUtf8().constData()), PQclear);
    if (reconnected(result.get()))
        result.reset(PQexec(m_conn.get(), sql.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql.toStdString() + ": " + PQerrorMessage(m_conn.get()));
}

qint64 TempServerDatabase::insert(const QString& sql, const QVariantList& values) const
{
    // Without a RETURNING clause there is no row, and the invalid QVariant turns into 0.
    return scalar(sql, values).toLongLong();
}

QVariant TempServerDatabase::scalar(const QString& sql, const QVariantList& values) const
{
    const std::vector<QVariantList> all = rows(sql, values);
    if (all.empty() || all.front().isEmpty())
        return {};
    return all.front().front();
}

std::vector<QVariantList> TempServerDatabase::rows(const QString& sql,
                                                   const QVariantList& values) const
{
    // `texts` owns the bytes that `pointers` refers to, so it must stay unchanged until the last
    // run, the repeated one included.
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    for (const QVariant& value : values)
        texts.push_back(value.isValid() ? value.toString().toUtf8() : QByteArray());
    // A null pointer is how libpq is told of an SQL NULL.
    for (qsizetype i = 0; i < values.size(); ++i)
        pointers.push_back(values[i].isValid() ? texts[size_t(i)].constData() : nullptr);
    const auto run = [&] {
        // No parameter types are given, so the server infers them from the statement: an int 5
        // travels as "5". The final 0 asks for results as text, which cell() relies on.
        return PQexecParams(m_conn.get(), sql.toUtf8().constData(), int(values.size()), nullptr,
                            pointers.data(), nullptr, nullptr, 0);
    };
    Result result(run(), PQclear);
    if (reconnected(result.get()))
        result.reset(run());
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql.toStdString() + ": " + PQerrorMessage(m_conn.get()));
    std::vector<QVariantList> all;
    // A command that returns no rows has a tuple count of 0 and gives an empty vector.
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        QVariantList& line = all.emplace_back();
        for (int column = 0; column < PQnfields(result.get()); ++column)
            line << cell(result.get(), row, column);
    }
    return all;
}
