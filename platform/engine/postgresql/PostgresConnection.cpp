#include "PostgresConnection.h"

#include "BusyWait.h"
#include "PostgresMessages.h"
#include "PostgresRoundTrips.h"
#include "PostgresSilence.h"
#include "PostgresWriteWithId.h"
#include "UserAction.h"

#include <algorithm>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <utility>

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

PostgresConnection::PostgresConnection(QString conninfo) : m_conninfo(std::move(conninfo))
{
    m_notifications.whenLost([this] { cutOff(); });
}

PostgresConnection::~PostgresConnection() = default;

PostgresConnection::ConnectParameters::ConnectParameters(const QString& conninfo)
    : conninfo(conninfo.toUtf8()),
      connectTimeout(QByteArray::number(PostgresSilence::connectLimitSeconds)),
      userTimeout(QByteArray::number(PostgresSilence::limitMs))
{
    // A silent server is given up after the silence limit: the connect's own time-out, and on
    // TCP the kernel's, for data not acknowledged and for an idle connection whose peer is gone.
    // Given before the string, they yield to what the string itself says. Every text goes both
    // ways as UTF-8, whatever the server's or the client's locale: asked for when connecting, it
    // costs no statement; given last, it holds over the string's own.
    keywords = {"application_name", "connect_timeout",     "tcp_user_timeout",
                "keepalives_idle",  "keepalives_interval", "keepalives_count",
                "dbname",           "client_encoding",     nullptr};
    values = {applicationName,
              connectTimeout.constData(),
              userTimeout.constData(),
              "5",
              "2",
              "3",
              this->conninfo.constData(),
              "UTF8",
              nullptr};
}

void PostgresConnection::open()
{
    if (m_conn)
        return;
    checkConninfo(m_conninfo);
    const ConnectParameters parameters(m_conninfo);
    std::unique_ptr<pg_conn, Finisher> conn(
        PQconnectdbParams(parameters.keywords.data(), parameters.values.data(), 1));
    if (!conn)
        throw PostgresMessages::ownError(
            QStringLiteral("Не хватает памяти для соединения с сервером базы данных"));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        const EEngineError failure = PostgresMessages::connectError(conn.get());
        if (m_openedBefore)
            cutOff();
        throw failure;
    }
    adopt(conn.release());
}

pg_conn* PostgresConnection::beginConnecting() const
{
    const ConnectParameters parameters(m_conninfo);
    return PQconnectStartParams(parameters.keywords.data(), parameters.values.data(), 1);
}

void PostgresConnection::adopt(pg_conn* conn)
{
    if (m_reconnect)
        m_reconnect->stop();
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    m_catalog.clear();
    m_namedWrites.clear();
    m_setUp = false;
    m_conn.reset(conn);
    const bool anew = m_openedBefore;
    m_openedBefore = true;
    m_cutOffSince.reset();
    m_notifications.connected(m_conn.get(), anew);
}

void PostgresConnection::cutOff()
{
    close();
    if (!m_cutOffSince) {
        m_cutOffSince = QDateTime::currentDateTime();
        m_notifications.reachChanged();
    }
    if (!m_notifications.listening())
        return;
    if (!m_reconnect)
        m_reconnect = std::make_unique<PostgresReconnect>([this] { return beginConnecting(); },
                                                          [this](pg_conn* conn) { adopt(conn); });
    m_reconnect->start();
}

const QList<QByteArray>& PostgresConnection::sessionSetUp()
{
    // A statement held up by another session's lock waits no longer than a busy file would;
    // others' changes are listened for.
    static const QList<QByteArray> statements = {
        "SET lock_timeout = " + QByteArray::number(BusyWait::timeoutMs),
        QByteArray("LISTEN ") + PostgresNotifications::channel};
    return statements;
}

QByteArray PostgresConnection::announcingTablesQuery()
{
    return QByteArray("SELECT EXISTS (SELECT FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_proc "
                      "p ON p.oid = t.tgfoid WHERE p.proname = '")
           + PostgresNotifications::triggerFunction + "')";
}

void PostgresConnection::close()
{
    m_notifications.disconnected();
    m_readAhead.reset();
    m_conn.reset();
    m_catalog.clear();
    m_namedWrites.clear();
    // A transaction begun goes with its connection; one waiting for its first statement still
    // begins with it on the next.
    if (m_transaction == Transaction::open)
        m_transaction = Transaction::none;
}

pg_conn* PostgresConnection::live()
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
            cutOff();
            if (transactionLost)
                throw lost;
        }
    }
    open();
    return m_conn.get();
}

bool PostgresConnection::tablesAnnounceChanges()
{
    // The answer comes with the session's set-up, which also starts the listening; while the
    // server is out of reach the last answer holds.
    if (!m_setUp && !m_cutOffSince)
        handle();
    return m_tablesAnnounce;
}

pg_conn* PostgresConnection::handle()
{
    pg_conn* conn = live();
    if (!m_setUp)
        exchange(conn, [](PostgresPipeline&) {});
    return conn;
}

PostgresAnswers PostgresConnection::exchange(pg_conn* conn,
                                             const std::function<void(PostgresPipeline&)>& queue,
                                             Sent sent)
{
    m_readAhead.reset();
    const bool settingUp = !m_setUp;
    std::vector<PostgresSlot> setUp;
    PostgresSlot announcing;
    PostgresSlot tables;
    PostgresAnswers answers;
    bool silent = false;
    {
        PostgresPipeline pipeline(conn, m_countsWaits ? std::function<void()>(UserAction::waiting)
                                                      : std::function<void()>());
        if (settingUp) {
            for (const QByteArray& statement : sessionSetUp())
                setUp.push_back(pipeline.query(statement));
            // Whether the tables announce their changes, for the status line.
            announcing = pipeline.query(announcingTablesQuery());
            // The columns of every table the statements can name, so that no result of the
            // session waits for the catalog.
            tables = pipeline.query(PostgresCatalog::everyTableQuery(), 2, nullptr,
                                    PostgresCatalog::everyTableValues());
            // The set-up stays whatever becomes of the request: a failed statement or a
            // transaction rolled back would undo a setting made in its own part.
            pipeline.sync();
        }
        queue(pipeline);
        answers = pipeline.finish();
        silent = pipeline.silent();
    }
    // Only once the pipeline has let go of the connection may silence() drop it.
    if (silent)
        throw silence(conn, sent);
    if (!settingUp)
        return answers;
    try {
        for (size_t i = 0; i < setUp.size(); ++i) {
            const PostgresResult& answer = answers[setUp[i]];
            if (PQresultStatus(answer.get()) != PGRES_COMMAND_OK)
                throw PostgresMessages::statementError(
                    conn, answer.get(), QString::fromUtf8(sessionSetUp()[qsizetype(i)]));
        }
        const pg_result* announced = answers[announcing].get();
        if (PQresultStatus(announced) != PGRES_TUPLES_OK || PQntuples(announced) != 1)
            throw PostgresMessages::statementError(conn, announced,
                                                   QString::fromUtf8(announcingTablesQuery()));
        m_tablesAnnounce = qstrcmp(PQgetvalue(announced, 0, 0), "t") == 0;
        m_catalog.learnEveryTable(conn, answers[tables].get());
    } catch (const EEngineError&) {
        close();
        throw;
    }
    m_setUp = true;
    return answers;
}

EEngineError PostgresConnection::silence(pg_conn* conn, Sent sent)
{
    const bool commitSent = sent == Sent::commit;
    EEngineError error = commitSent ? PostgresMessages::silentCommitError(conn)
                                    : PostgresMessages::silentServerError(conn);
    // Whatever was begun went with the connection; a commit sent is asked about on the next
    // save, on a connection that answers.
    m_transaction = Transaction::none;
    m_silentCommit = commitSent;
    cutOff();
    return error;
}

bool PostgresConnection::takeSilentCommit()
{
    return std::exchange(m_silentCommit, false);
}

void PostgresConnection::executeScript(const QString& sql)
{
    m_readAhead.reset();
    pg_conn* conn = handle();
    PostgresRoundTrips::count();
    if (PQsendQuery(conn, sql.toUtf8().constData()) == 0)
        throw PostgresMessages::statementError(conn, nullptr, sql);
    // The first failure, else the last result, as PQexec tells them.
    PostgresResult result;
    for (;;) {
        if (!PostgresSilence::awaitResult(conn)) {
            PostgresSilence::dropSilent(conn);
            throw silence(conn, Sent::noCommit);
        }
        PostgresResult next(PQgetResult(conn));
        if (!next)
            break;
        const ExecStatusType status = PQresultStatus(result.get());
        if (!result || status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            result = std::move(next);
    }
    m_notifications.collect(conn);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw PostgresMessages::statementError(conn, result.get(), sql);
}

PostgresResult PostgresConnection::run(const QByteArray& text, int count, const unsigned* types,
                                       const char* const* values, const int* lengths,
                                       const int* formats)
{
    pg_conn* conn = live();
    PostgresResult result;
    if (m_transaction == Transaction::waiting || m_transaction == Transaction::waitingWithCommit) {
        // A session set up by this very request could fail its set-up after the commit ran.
        const bool withCommit = m_transaction == Transaction::waitingWithCommit && m_setUp;
        result =
            runFirstInTransaction(conn, withCommit, text, count, types, values, lengths, formats);
    } else {
        PostgresSlot statement;
        PostgresAnswers answers = exchange(conn, [&](PostgresPipeline& p) {
            statement = p.query(text, count, types, values, lengths, formats);
        });
        result = std::move(answers[statement]);
    }
    // Notifications that came with the answer are read now: the socket has nothing left to tell.
    m_notifications.collect(conn);
    return result;
}

std::pair<PostgresResult, PostgresResult>
PostgresConnection::runAlong(const QByteArray& text, const QByteArray& alongText, int count,
                             const unsigned* types, const char* const* values, const int* lengths,
                             const int* formats)
{
    pg_conn* conn = live();
    PostgresSlot begin;
    PostgresSlot query;
    PostgresSlot along;
    PostgresAnswers answers = exchange(conn, [&](PostgresPipeline& p) {
        begin = p.query("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        query = p.query(text, count, types, values, lengths, formats);
        along = p.query(alongText);
        // In a part of its own, so that it also ends a transaction that a failure aborted.
        p.sync();
        p.query("COMMIT");
    });
    m_notifications.collect(conn);
    if (answers[begin] && PQresultStatus(answers[begin].get()) != PGRES_COMMAND_OK)
        return {std::move(answers[begin]), PostgresResult()};
    PostgresResult read = std::move(answers[along]);
    if (PQresultStatus(read.get()) != PGRES_TUPLES_OK)
        read.reset();
    return {std::move(answers[query]), std::move(read)};
}

std::optional<ReadAlong> PostgresConnection::takeReadAlong(const QString& query)
{
    if (!m_readAlong || m_readAlong->query != query || m_transaction != Transaction::none)
        return std::nullopt;
    return std::exchange(m_readAlong, std::nullopt);
}

void PostgresConnection::keepReadAhead(QByteArray text, PostgresResult result)
{
    m_readAhead = ReadAhead{std::move(text), std::move(result)};
}

PostgresResult PostgresConnection::takeReadAhead(const QByteArray& text, int count)
{
    std::optional<ReadAhead> kept = std::exchange(m_readAhead, std::nullopt);
    if (!kept || count != 0 || kept->text != text || m_transaction != Transaction::none)
        return PostgresResult();
    return std::move(kept->result);
}

std::pair<PostgresResult, PostgresResult>
PostgresConnection::describe(const QByteArray& text, int count, const unsigned* types)
{
    PostgresPipeline::Description description;
    PostgresAnswers answers = exchange(
        live(), [&](PostgresPipeline& p) { description = p.describe(text, count, types); });
    return {std::move(answers[description.parse]), std::move(answers[description.columns])};
}

PostgresResult PostgresConnection::runFirstInTransaction(pg_conn* conn, bool commit,
                                                         const QByteArray& text, int count,
                                                         const unsigned* types,
                                                         const char* const* values,
                                                         const int* lengths, const int* formats)
{
    m_transactionId.clear();
    m_sessionOfCommit = QString::number(PQbackendPID(conn));
    if (commit)
        return runCommittingTogether(conn, text, count, types, values, lengths, formats);
    PostgresSlot begin;
    PostgresSlot number;
    PostgresSlot statement;
    PostgresAnswers answers = exchange(conn, [&](PostgresPipeline& p) {
        begin = p.query("BEGIN");
        number = p.query("SELECT txid_current()");
        statement = p.query(text, count, types, values, lengths, formats);
    });
    if (PQresultStatus(answers[begin].get()) != PGRES_COMMAND_OK) {
        m_transaction = Transaction::none;
        return std::move(answers[begin]);
    }
    m_transaction = Transaction::open;
    if (!keepTransactionId(answers[number].get()))
        return std::move(answers[number]);
    return std::move(answers[statement]);
}

PostgresResult PostgresConnection::runCommittingTogether(pg_conn* conn, const QByteArray& text,
                                                         int count, const unsigned* types,
                                                         const char* const* values,
                                                         const int* lengths, const int* formats)
{
    // The write hands back its transaction's number itself where it can, and is parsed once in
    // the session; else a question of its own asks for the number.
    const PostgresNamedWrites::Write write = m_namedWrites.of(text, count, types);
    const bool withId = !write.text.isEmpty();
    const bool parse = !write.name.isEmpty() && !write.parsed;
    // The part's own transaction: the server commits it at the part's end, after it has sent
    // the answers so far, and rolls it back when a statement of it failed.
    PostgresSlot number;
    PostgresSlot parsed;
    PostgresSlot statement;
    PostgresSlot end;
    PostgresAnswers answers = exchange(
        conn,
        [&](PostgresPipeline& p) {
            if (!withId)
                number = p.query("SELECT txid_current()");
            if (parse)
                parsed = p.prepare(write.name, write.text, count, types);
            if (write.name.isEmpty())
                statement =
                    p.query(withId ? write.text : text, count, types, values, lengths, formats);
            else
                statement = p.queryPrepared(write.name, count, values, lengths, formats);
            p.flush();
            end = p.endTransaction();
        },
        Sent::commit);
    // The commit was sent: whatever came back, no transaction stays open here.
    m_transaction = Transaction::none;
    if (!answeredByServer(conn, answers[statement].get()))
        throw PostgresMessages::commitInDoubtError(
            PostgresMessages::statementError(conn, nullptr, QString()).message());
    keepCommitAnswer(conn, std::move(answers[end]));
    if (parse) {
        if (PQresultStatus(answers[parsed].get()) != PGRES_COMMAND_OK)
            return std::move(answers[parsed]);
        m_namedWrites.parsed(text, count, types);
    } else if (!write.name.isEmpty() && nameNoLongerServes(answers[statement].get())) {
        // Nothing was written; the write goes again, parsed anew.
        m_namedWrites.forget(text, count, types);
        return runCommittingTogether(conn, text, count, types, values, lengths, formats);
    }
    if (!withId && !keepTransactionId(answers[number].get()))
        return std::move(answers[number]);
    PostgresResult answer = std::move(answers[statement]);
    if (withId)
        m_transactionId = PostgresWriteWithId::takeNumber(answer);
    return answer;
}

bool PostgresConnection::nameNoLongerServes(const pg_result* result)
{
    // The statement is gone from the session, or a change of its tables changed the columns of
    // its result, which a statement parsed before cannot hand back.
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && (qstrcmp(state, "26000") == 0 || qstrcmp(state, "0A000") == 0);
}

bool PostgresConnection::answeredByServer(pg_conn* conn, const pg_result* result)
{
    // A broken connection leaves libpq's own error, with no SQLSTATE, on the first request that
    // it had not seen answered.
    return result
           && !(PQstatus(conn) == CONNECTION_BAD && PQresultStatus(result) == PGRES_FATAL_ERROR
                && !PQresultErrorField(result, PG_DIAG_SQLSTATE));
}

bool PostgresConnection::keepTransactionId(const pg_result* answer)
{
    if (PQresultStatus(answer) != PGRES_TUPLES_OK || PQntuples(answer) != 1)
        return false;
    m_transactionId = QString::fromUtf8(PQgetvalue(answer, 0, 0));
    return true;
}

void PostgresConnection::beginWithNextStatement()
{
    m_transaction = Transaction::waiting;
    m_transactionId.clear();
}

void PostgresConnection::commitWithNextStatement()
{
    m_transaction = Transaction::waitingWithCommit;
    m_transactionId.clear();
    m_sentCommit = SentCommit::none;
    m_commitRefusal.reset();
}

void PostgresConnection::keepCommitAnswer(pg_conn* conn, PostgresResult answer)
{
    if (!answer || PQstatus(conn) == CONNECTION_BAD)
        m_sentCommit = SentCommit::lost;
    else if (PQresultStatus(answer.get()) == PGRES_COMMAND_OK)
        m_sentCommit = SentCommit::received; // a commit, or the rollback of a failed statement
    else {
        m_sentCommit = SentCommit::refused;
        m_commitRefusal = std::move(answer);
    }
}

PostgresConnection::CommitAnswer PostgresConnection::commit()
{
    if (m_sentCommit != SentCommit::none) {
        const SentCommit sent = std::exchange(m_sentCommit, SentCommit::none);
        if (sent == SentCommit::received)
            return CommitAnswer::received;
        if (sent == SentCommit::lost)
            return CommitAnswer::lost;
        const PostgresResult refusal = std::move(m_commitRefusal);
        throw PostgresMessages::statementError(m_conn.get(), refusal.get(),
                                               QStringLiteral("COMMIT"));
    }
    if (m_transaction != Transaction::open || !m_conn) {
        m_transaction = Transaction::none; // a transaction that never began has nothing to commit
        return CommitAnswer::received;
    }
    m_transaction = Transaction::none;
    pg_conn* conn = m_conn.get();
    PostgresSlot commit;
    PostgresAnswers answers = exchange(
        conn, [&](PostgresPipeline& p) { commit = p.query("COMMIT"); }, Sent::commit);
    m_notifications.collect(conn);
    const PostgresResult& result = answers[commit];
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
    m_sentCommit = SentCommit::none;
    m_commitRefusal.reset();
    if (open && m_conn) {
        try {
            exchange(m_conn.get(), [](PostgresPipeline& p) { p.query("ROLLBACK"); });
        } catch (const EEngineError&) {
            // A server that does not answer rolls the transaction back itself when the
            // connection goes.
        }
    }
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
