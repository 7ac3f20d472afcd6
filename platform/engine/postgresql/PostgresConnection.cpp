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
    // In the same round trip: others' changes are listened for, and the server says whether the
    // tables announce them at all.
    const QByteArray setUp =
        "SET lock_timeout = " + QByteArray::number(BusyWait::timeoutMs) + "; LISTEN "
        + PostgresNotifications::channel
        + "; SELECT EXISTS (SELECT FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_proc p ON "
          "p.oid = t.tgfoid WHERE p.proname = '"
        + PostgresNotifications::triggerFunction + "')";
    const std::unique_ptr<PGresult, void (*)(PGresult*)> set(PQexec(conn.get(), setUp), PQclear);
    if (PQresultStatus(set.get()) != PGRES_TUPLES_OK || PQntuples(set.get()) != 1)
        throw PostgresMessages::statementError(conn.get(), set.get(), QString::fromLatin1(setUp));
    m_tablesAnnounce = qstrcmp(PQgetvalue(set.get(), 0, 0), "t") == 0;
    m_catalog.clear();
    m_conn = std::move(conn);
    m_notifications.connected(m_conn.get(), m_openedBefore);
    m_openedBefore = true;
}

void PostgresConnection::close()
{
    m_notifications.disconnected();
    m_conn.reset();
    m_catalog.clear();
    // A transaction begun goes with its connection; one waiting for its first statement still
    // begins with it on the next.
    if (m_transaction == Transaction::open)
        m_transaction = Transaction::none;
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
        if (PQstatus(m_conn.get()) == CONNECTION_BAD) {
            const bool transactionLost = m_transaction == Transaction::open;
            const EEngineError lost =
                PostgresMessages::statementError(m_conn.get(), nullptr, QString());
            close();
            if (transactionLost)
                throw lost;
        }
    }
    open();
    return m_conn.get();
}

void PostgresConnection::executeScript(const QString& sql)
{
    pg_conn* conn = handle();
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn, sql.toUtf8().constData()),
                                                          PQclear);
    m_notifications.collect(conn);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw PostgresMessages::statementError(conn, result.get(), sql);
}

pg_result* PostgresConnection::run(const QByteArray& text, int count, const unsigned* types,
                                   const char* const* values, const int* lengths,
                                   const int* formats)
{
    pg_conn* conn = handle();
    pg_result* result =
        m_transaction == Transaction::waiting
            ? runFirstInTransaction(conn, text, count, types, values, lengths, formats)
            : PQexecParams(conn, text.constData(), count, types, values, lengths, formats, 0);
    m_notifications.collect(conn);
    return result;
}

pg_result* PostgresConnection::runFirstInTransaction(pg_conn* conn, const QByteArray& text,
                                                     int count, const unsigned* types,
                                                     const char* const* values, const int* lengths,
                                                     const int* formats)
{
    m_transactionId.clear();
    if (!PQenterPipelineMode(conn))
        return nullptr;
    const bool queued =
        PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)
        && PQsendQueryParams(conn, "SELECT txid_current()", 0, nullptr, nullptr, nullptr, nullptr,
                             0)
        && PQsendQueryParams(conn, text.constData(), count, types, values, lengths, formats, 0)
        && PQpipelineSync(conn);
    // The first result of each of the three, in order; every result up to the pipeline's end
    // is read, so the connection leaves the pipeline clean.
    std::unique_ptr<pg_result, void (*)(pg_result*)> results[3] = {
        {nullptr, PQclear}, {nullptr, PQclear}, {nullptr, PQclear}};
    size_t statement = 0;
    for (bool end = !queued; !end;) {
        pg_result* result = PQgetResult(conn);
        if (!result) {
            if (PQstatus(conn) != CONNECTION_OK)
                break;
            ++statement; // the end of one statement's results
            continue;
        }
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            end = true;
        } else if (statement < 3 && !results[statement]) {
            results[statement].reset(result);
        } else {
            PQclear(result);
        }
    }
    PQexitPipelineMode(conn);
    if (PQresultStatus(results[0].get()) != PGRES_COMMAND_OK) {
        m_transaction = Transaction::none;
        return results[0].release();
    }
    m_transaction = Transaction::open;
    if (PQresultStatus(results[1].get()) == PGRES_TUPLES_OK && PQntuples(results[1].get()) == 1)
        m_transactionId = QString::fromUtf8(PQgetvalue(results[1].get(), 0, 0));
    else
        return results[1].release();
    return results[2].release();
}

void PostgresConnection::beginWithNextStatement()
{
    m_transaction = Transaction::waiting;
    m_transactionId.clear();
}

PostgresConnection::CommitAnswer PostgresConnection::commit()
{
    if (m_transaction != Transaction::open || !m_conn) {
        m_transaction = Transaction::none; // a transaction that never began has nothing to commit
        return CommitAnswer::received;
    }
    m_transaction = Transaction::none;
    pg_conn* conn = m_conn.get();
    std::unique_ptr<pg_result, void (*)(pg_result*)> result(PQexec(conn, "COMMIT"), PQclear);
    m_notifications.collect(conn);
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        return CommitAnswer::received;
    if (PQstatus(conn) == CONNECTION_BAD)
        return CommitAnswer::lost;
    throw PostgresMessages::statementError(conn, result.get(), QStringLiteral("COMMIT"));
}

void PostgresConnection::rollBack() noexcept
{
    const bool open = m_transaction == Transaction::open;
    m_transaction = Transaction::none;
    if (open && m_conn)
        PQclear(PQexec(m_conn.get(), "ROLLBACK"));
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
