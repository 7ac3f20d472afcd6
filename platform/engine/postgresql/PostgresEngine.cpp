/*
 * Passes the engine interface's calls on to one PostgresConnection and settles the saves whose
 * answer that connection lost. After a plain commit() the transaction's id is kept in
 * m_lostTransaction, and committed() asks the server about it. A write sent together with its
 * commit is settled by stored(), which waits for the sending session to end and then looks for the
 * row. Both questions run as ordinary statements on the same connection, and both end in
 * Kind::commitInDoubt when the server gives no clear answer.
 */
#include "PostgresEngine.h"

#include "PostgresMessages.h"
#include "PostgresSnapshot.h"
#include "PostgresStatement.h"

#include <chrono>
#include <libpq-fe.h>
#include <thread>

PostgresEngine::PostgresEngine(const QString& conninfo)
    : m_conninfo(conninfo), m_connection(conninfo)
{
    m_connection.countSlowAnswersAsWaits();
    m_connection.open();
}

std::unique_ptr<EngineStatement> PostgresEngine::prepare(const QString& sql)
{
    return std::make_unique<PostgresStatement>(m_connection, sql);
}

bool PostgresEngine::inTransaction()
{
    return m_connection.inTransaction();
}

void PostgresEngine::begin()
{
    m_connection.beginWithNextStatement();
}

// Returns only when the save is known to be done: either the answer came, or committed() found the
// transaction committed. Every other way out is an exception, whose kind tells "not done" from "in
// doubt".
void PostgresEngine::commit()
{
    PostgresConnection::CommitAnswer answer = PostgresConnection::CommitAnswer::received;
    try {
        answer = m_connection.commit();
    } catch (const EEngineError& error) {
        // A silent server: the transaction is asked about on the next save.
        if (error.kind() == EEngineError::Kind::commitInDoubt && m_connection.takeSilentCommit())
            m_lostTransaction = m_connection.transactionId();
        throw;
    }
    if (answer == PostgresConnection::CommitAnswer::received)
        return;
    // Copied before committed() runs its own statements on this connection; as a member it can
    // still be read through lostTransaction() after a throw.
    m_lostTransaction = m_connection.transactionId();
    // With no id there is nothing to ask txid_status() about, so the save is reported as in doubt,
    // not as undone.
    if (m_lostTransaction.isEmpty())
        throw PostgresMessages::commitInDoubtError(
            QStringLiteral("сервер не назвал номер транзакции"));
    if (!committed(m_lostTransaction))
        throw PostgresMessages::commitNotDoneError(m_connection.currentHandle());
}

void PostgresEngine::beginCommittingWithNextStatement()
{
    // An id left by an earlier lost commit must not be taken for this write's transaction.
    m_lostTransaction.clear();
    m_connection.commitWithNextStatement();
}

bool PostgresEngine::stored(const LostWrite& write)
{
    try {
        // The order matters: the row is looked for only after the session that wrote it has ended.
        // Looked for earlier, it could be missing and still be committed a moment later.
        askLaterAfterSilence();
        awaitEnd(write.session);
        PostgresStatement check(m_connection, write.check);
        // Parameters count from 1 and the list from 0: checkValues[0] goes to the first "?".
        for (int i = 0; i < write.checkValues.size(); ++i)
            check.bind(i + 1, write.checkValues[i]);
        return write.storedIn(check.fetchAll());
    } catch (const EEngineError& error) {
        // These two kinds already tell the caller what to do and pass unchanged; any other kind is
        // turned into "in doubt" below.
        if (error.kind() == EEngineError::Kind::conflict
            || error.kind() == EEngineError::Kind::commitInDoubt)
            throw;
        // As in committed(): never "not saved" while the server cannot be asked.
        throw PostgresMessages::commitInDoubtError(error.message());
    }
}

void PostgresEngine::askLaterAfterSilence()
{
    if (m_connection.takeSilentCommit())
        throw PostgresMessages::silentCommitError(m_connection.currentHandle());
}

void PostgresEngine::endLostSession(const QString& session)
{
    if (session.isEmpty())
        return;
    // A process number can be given out again, so the login and the application name must match
    // too, and the session asking is left out. No row found simply means that nothing is ended.
    PostgresStatement end(m_connection,
                          QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                         "WHERE pid = ? AND pid <> pg_backend_pid() AND usename = "
                                         "current_user AND application_name = ?"));
    end.bind(1, session.toLongLong());
    end.bind(2, QString::fromUtf8(PostgresConnection::applicationName));
    end.fetchAll();
}

void PostgresEngine::awaitEnd(const QString& session)
{
    using namespace std::chrono_literals;
    // The 30th question throws before its pause, so there are at most 29 pauses of 100 ms, 2.9 s,
    // besides the time of the questions themselves.
    constexpr int attempts = 30; // three seconds at most
    endLostSession(session);
    // Ending a process only signals it, hence the repeated question. Without the pg_backend_pid()
    // condition, a new connection that got the old number would wait for itself.
    PostgresStatement ask(
        m_connection, QStringLiteral("SELECT EXISTS (SELECT FROM pg_stat_activity WHERE pid = ? "
                                     "AND pid <> pg_backend_pid())"));
    ask.bind(1, session.toLongLong());
    for (int attempt = 1;; ++attempt) {
        if (!ask.fetchAll().at(0).at(0).toBool())
            return;
        if (attempt == attempts)
            throw PostgresMessages::commitInDoubtError(
                QStringLiteral("сеанс, отправивший сохранение, на сервере ещё не завершён"));
        std::this_thread::sleep_for(100ms);
    }
}

void PostgresEngine::rollBack() noexcept
{
    m_connection.rollBack();
}

bool PostgresEngine::committed(const QString& transaction)
{
    using namespace std::chrono_literals;
    constexpr int attempts = 30; // three seconds at most
    for (int attempt = 1;; ++attempt) {
        QString status;
        try {
            // Done on the first round only: the silence is checked before anything is sent, and
            // the lost session is ended once, while later rounds just wait for the result.
            if (attempt == 1)
                askLaterAfterSilence();
            PostgresStatement ask(m_connection, QStringLiteral("SELECT txid_status(?)"));
            ask.bind(1, transaction.toLongLong());
            status = ask.fetchAll().at(0).at(0).toString();
            // Still open: its session may be one this program lost, which the server keeps.
            if (status == QLatin1String("in progress") && attempt == 1)
                endLostSession(m_connection.lostSession());
        } catch (const EEngineError& error) {
            // Whatever keeps the server from answering leaves the save in doubt, never
            // "not saved": a save told as not done would be made twice.
            throw PostgresMessages::commitInDoubtError(error.message());
        }
        if (status == QLatin1String("committed"))
            return true;
        if (status != QLatin1String("in progress")) // aborted, or too old for the server to know
            return false;
        if (attempt == attempts)
            throw PostgresMessages::commitInDoubtError(
                QStringLiteral("транзакция на сервере ещё не завершена"));
        std::this_thread::sleep_for(100ms);
    }
}

EEngineError PostgresEngine::missingParentError(const EEngineError& error, const QString&,
                                                const QStringList&, const QVariantList&)
{
    // PostgresMessages::statementError() already words a refused foreign key from the server's own
    // fields, so nothing is looked up here.
    return error;
}

EEngineError PostgresEngine::referencedRowError(const EEngineError& error, const QString&)
{
    return error;
}

std::unique_ptr<EngineSnapshot> PostgresEngine::snapshot()
{
    return std::make_unique<PostgresSnapshot>(m_conninfo);
}

void PostgresEngine::setOthersChangeListener(OthersChangeListener listener)
{
    m_connection.notifications().setListener(std::move(listener));
}

void PostgresEngine::checkOthersChanges()
{
    m_connection.notifications().checkSoon();
}

QString PostgresEngine::location() const
{
    pg_conn* conn = m_connection.currentHandle();
    // Without a connection the text built last is given again, which is why this const method
    // writes m_location.
    if (!conn)
        return m_location.isEmpty() ? QStringLiteral("сервер не подключён") : m_location;
    QString host = QString::fromUtf8(PQhost(conn));
    // A socket's folder means the server on this machine.
    if (host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("этот компьютер");
    // One arg() call with all four values: a "%1" inside a database's name is then not taken for a
    // place to fill.
    m_location = QStringLiteral("сервер %1:%2, база %3, пользователь %4")
                     .arg(host, QString::fromUtf8(PQport(conn)), QString::fromUtf8(PQdb(conn)),
                          QString::fromUtf8(PQuser(conn)));
    return m_location;
}
