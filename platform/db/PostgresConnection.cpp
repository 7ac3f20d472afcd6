/*
 * Owns one libpq connection and the column catalog that was read through it. open() connects when
 * nothing is open, close() drops both connection and catalog, and handle() is the way in for a new
 * statement, since it replaces a connection found broken.
 */
#include "PostgresConnection.h"

#include "PostgresMessages.h"

#include <libpq-fe.h>
#include <memory>

void PostgresConnection::Finisher::operator()(pg_conn* conn) const
{
    PQfinish(conn);
}

PostgresConnection::PostgresConnection(QString conninfo) : m_conninfo(std::move(conninfo)) {}

PostgresConnection::~PostgresConnection() = default;

void PostgresConnection::open()
{
    if (m_conn)
        return;
    // Held locally until every check has passed: libpq returns an object even for a failed
    // connection, and a throw here frees it and leaves m_conn empty.
    std::unique_ptr<pg_conn, Finisher> conn(PQconnectdb(m_conninfo.toUtf8().constData()));
    if (!conn)
        throw PostgresMessages::ownError(QStringLiteral("Не хватает памяти для соединения с сервером базы данных"));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw PostgresMessages::connectError(conn.get());
    // Every text goes both ways as UTF-8, whatever the server's or the client's locale.
    if (PQsetClientEncoding(conn.get(), "UTF8") != 0)
        throw PostgresMessages::connectError(conn.get());
    m_catalog.clear();
    m_conn = std::move(conn);
}

void PostgresConnection::close()
{
    m_conn.reset();
    m_catalog.clear();
}

pg_conn* PostgresConnection::handle()
{
    // The status is the one libpq last noticed; no query is sent to test the connection.
    if (m_conn && PQstatus(m_conn.get()) == CONNECTION_BAD)
        close();
    open();
    return m_conn.get();
}

void PostgresConnection::executeScript(const QString& sql)
{
    pg_conn* conn = handle();
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn, sql.toUtf8().constData()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw PostgresMessages::statementError(conn, result.get(), sql);
}
