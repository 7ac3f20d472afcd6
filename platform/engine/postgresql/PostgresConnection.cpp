#include "PostgresConnection.h"

#include "BusyWait.h"
#include "PostgresMessages.h"

#include <libpq-fe.h>
#include <memory>
#include <poll.h>

namespace {

// Whether the server has sent something, or closed the connection, since the last statement.
bool readable(int socket)
{
    pollfd descriptor{socket, POLLIN, 0};
    return socket >= 0 && ::poll(&descriptor, 1, 0) > 0;
}

// The server's notices (a rollback outside a transaction, say) are no business of the user's.
void ignoreNotice(void*, const char*) {}

// A connection string libpq cannot read is told as such, before a server is looked for.
void checkConninfo(const QString& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (options) {
        PQconninfoFree(options);
        return;
    }
    const QString reason = error ? QString::fromUtf8(error).trimmed() : QString();
    PQfreemem(error);
    throw PostgresMessages::ownError(
        QStringLiteral(
            "Не удаётся подключиться к серверу базы данных: строка подключения неверна: %1")
            .arg(reason));
}

} // namespace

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
    checkConninfo(m_conninfo);
    std::unique_ptr<pg_conn, Finisher> conn(PQconnectdb(m_conninfo.toUtf8().constData()));
    if (!conn)
        throw PostgresMessages::ownError(
            QStringLiteral("Не хватает памяти для соединения с сервером базы данных"));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw PostgresMessages::connectError(conn.get());
    // Every text goes both ways as UTF-8, whatever the server's or the client's locale.
    if (PQsetClientEncoding(conn.get(), "UTF8") != 0)
        throw PostgresMessages::connectError(conn.get());
    PQsetNoticeProcessor(conn.get(), ignoreNotice, nullptr);
    // A statement held up by another session's lock waits no longer than a busy file would.
    const QByteArray lockTimeout = "SET lock_timeout = " + QByteArray::number(BusyWait::timeoutMs);
    const std::unique_ptr<PGresult, void (*)(PGresult*)> set(PQexec(conn.get(), lockTimeout),
                                                             PQclear);
    if (PQresultStatus(set.get()) != PGRES_COMMAND_OK)
        throw PostgresMessages::statementError(conn.get(), set.get(),
                                               QString::fromLatin1(lockTimeout));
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
    // A server that ended this connection while it sat idle (a restart) has said so on the
    // socket; reading what is there notices it before a statement is sent, so no statement is
    // ever sent twice.
    if (m_conn) {
        // The server's last word comes first, then the end of the connection: read until
        // nothing more is there, a few times at most.
        for (int i = 0; i < 4 && readable(PQsocket(m_conn.get())); ++i) {
            if (PQconsumeInput(m_conn.get()) == 0)
                break;
        }
        if (PQstatus(m_conn.get()) == CONNECTION_BAD)
            close();
    }
    open();
    return m_conn.get();
}

void PostgresConnection::executeScript(const QString& sql)
{
    pg_conn* conn = handle();
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn, sql.toUtf8().constData()),
                                                          PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw PostgresMessages::statementError(conn, result.get(), sql);
}

bool PostgresConnection::namesPassword(const QString& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options)
        return false; // libpq says what is wrong with it when the connection is made
    bool found = false;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            found = true;
    }
    PQconninfoFree(options);
    return found;
}
