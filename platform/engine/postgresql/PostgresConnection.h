#pragma once
// A connection to a PostgreSQL server through libpq, made from a connection string, a URI or
// "service=NAME" (pg_service.conf). The password never passes through here: libpq takes it from
// its password file or its other standard means. A connection that the server has dropped (a
// restart) is made anew before the next statement. Every wait for the server's answer is counted
// (PostgresRoundTrips) and bounded (PostgresSilence): a server silent past the bound has its
// connection dropped. While others' changes are listened for, a connection found lost is made
// anew in the background (PostgresReconnect). Not thread-safe; one thread uses it.

#include "EngineError.h"
#include "PostgresCatalog.h"
#include "PostgresNamedWrites.h"
#include "PostgresNotifications.h"
#include "PostgresPipeline.h"
#include "PostgresReconnect.h"
#include "ReadAlong.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

class PostgresConnection {
public:
    // The name the program's sessions give the server, unless the connection string names
    // another: what an administrator sees, and how the program knows a session of its own.
    static constexpr const char* applicationName = "tarvelo";

    explicit PostgresConnection(QString conninfo);
    // Whether libpq would find a password in the connection string itself.
    static bool namesPassword(const QString& conninfo);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Connects; throws EEngineError naming the server and the reason, and stays closed then. The
    // session's set-up (sessionSetUp) goes with the first request sent on the new connection.
    void open();
    void close();
    bool connected() const { return m_conn != nullptr; }

    // The live connection, its session set up: opened when closed, made anew when the server
    // dropped it. Throws EEngineError when the server cannot be reached.
    pg_conn* handle();
    // The connection as it is, without opening or checking it; null when closed.
    pg_conn* currentHandle() const { return m_conn.get(); }
    // Runs several statements without parameters at once, e.g. a schema; throws EEngineError.
    void executeScript(const QString& sql);
    // Runs one statement with parameters, as PQexecParams does: its result, empty when nothing
    // came back. A transaction waiting for its first statement
    // (beginWithNextStatement) is begun in the same round trip. Throws EEngineError when the
    // server cannot be reached.
    PostgresResult run(const QByteArray& text, int count, const unsigned* types,
                       const char* const* values, const int* lengths, const int* formats);
    // Parses and describes a statement without running it, in one round trip: the parse's
    // result, then the description (empty where none came). Throws EEngineError when the server
    // cannot be reached.
    std::pair<PostgresResult, PostgresResult> describe(const QByteArray& text, int count,
                                                       const unsigned* types);

    // A write transaction: begun together with the next statement that run() sends, its id
    // asked in the same round trip, so that the server can tell later what became of it. A
    // connection that breaks while it is open is not made anew for its later statements: they
    // fail, as the transaction is gone.
    void beginWithNextStatement();
    // The same, and committed in the same round trip: a statement that fails takes the
    // transaction with it (the commit then rolls back), and the statement's answer, the
    // transaction's id with it, is sent before the commit runs. When no answer at all comes back,
    // run() throws Kind::commitInDoubt and lostSession() names the session that sent it; else
    // commit() tells the commit's answer. A session not yet set up sends its commit apart, as
    // beginWithNextStatement() does.
    void commitWithNextStatement();
    bool inTransaction() const { return m_transaction != Transaction::none; }
    // The id of the transaction begun last, as the server numbers it; empty until it was begun.
    const QString& transactionId() const { return m_transactionId; }
    // The server's process of the session that sent the last commit with its statement.
    const QString& lostSession() const { return m_sessionOfCommit; }
    // Commits; `received` false when the connection broke after COMMIT was sent, before the
    // server's answer came: the transaction may or may not have committed. Throws EEngineError
    // when the server refused the commit or the connection broke before it was sent.
    enum class CommitAnswer { received, lost };
    CommitAnswer commit();
    void rollBack() noexcept;

    // A query and, from the same moment, a read that goes along with it (ReadAlong), in one
    // round trip: the query's result, as run() gives it, and the read's (empty when it failed or
    // did not come); the read has no parameters. The two run in a read-only transaction whose
    // commit is a part of its own. Not for a write transaction, which has a moment of its own.
    std::pair<PostgresResult, PostgresResult>
    runAlong(const QByteArray& text, const QByteArray& alongText, int count, const unsigned* types,
             const char* const* values, const int* lengths, const int* formats);
    // The read to send with the next query of its text; one at a time.
    void setReadAlong(ReadAlong read) { m_readAlong = std::move(read); }
    // The read waiting for a query prepared as `query`, taken away; none when there is none.
    std::optional<ReadAlong> takeReadAlong(const QString& query);
    // `result` is the answer to the very next request when that is `text` without parameters;
    // any other request first drops it, as it may change what `text` reads.
    void keepReadAhead(QByteArray text, PostgresResult result);
    // The answer kept for `text`, taken away; empty when the kept one is for something else.
    PostgresResult takeReadAhead(const QByteArray& text, int count);

    // Each round trip whose answer is slow to come counts as a wait of the user's action
    // (UserAction::waiting), as a busy file's wait does: a statement held up by another
    // session's lock looks so from here. For the connection of the program's window only.
    void countSlowAnswersAsWaits() { m_countsWaits = true; }

    // What the server's catalog says of the tables that results come from, cached for as long
    // as the connection lives.
    PostgresCatalog& catalog() { return m_catalog; }

    // Others' changes as the tables' triggers announce them; the connection listens from its
    // session's set-up on.
    PostgresNotifications& notifications() { return m_notifications; }
    // Whether the database's tables announce their changes, asked in the session's set-up (which
    // is made now when nothing has been sent yet).
    bool tablesAnnounceChanges();

    // Since when the server has been out of reach: from the moment a connection that had been
    // made was found lost, or its server silent, until a connection is made again.
    const std::optional<QDateTime>& cutOffSince() const { return m_cutOffSince; }
    // Whether the last request's server fell silent while it carried a commit, asked once: what
    // became of that commit is to be asked on a later save, not at once of a silent server.
    bool takeSilentCommit();

private:
    struct Finisher {
        void operator()(pg_conn* conn) const;
    };
    enum class Transaction { none, waiting, waitingWithCommit, open };
    // What libpq is given to connect: the program's bounds and encoding around the string.
    struct ConnectParameters {
        explicit ConnectParameters(const QString& conninfo);
        QByteArray conninfo;
        QByteArray connectTimeout;
        QByteArray userTimeout;
        std::vector<const char*> keywords;
        std::vector<const char*> values;
    };
    // Whether a request carries a commit, which a silent server leaves in doubt.
    enum class Sent { noCommit, commit };
    // The statements that set up every new session, each without parameters. They go, with the
    // catalog of the session's tables, in the round trip of the session's first request, as a
    // part of their own: a statement added here costs no round trip.
    static const QList<QByteArray>& sessionSetUp();
    // Whether the tables' triggers announce their changes; asked in the set-up's round trip.
    static QByteArray announcingTablesQuery();
    // The live connection, its session perhaps not set up yet.
    pg_conn* live();
    // Starts a connection without waiting for it (PostgresReconnect drives it on).
    pg_conn* beginConnecting() const;
    // Takes `conn`, just made, as the connection; its session is set up with the next request.
    void adopt(pg_conn* conn);
    // The connection is lost: closed, the time kept, and made anew in the background while
    // others' changes are listened for.
    void cutOff();
    // The error for a request that `conn`'s server left unanswered past the silence limit; the
    // connection is dropped.
    EEngineError silence(pg_conn* conn, Sent sent);
    // Sends what `queue` puts in a pipeline, after the session's set-up while that has not been
    // sent, and waits once: the results of what `queue` put there. Throws EEngineError when the
    // set-up failed; the connection is closed then, so the next request sets up a new one. A
    // server silent past the bound throws silence(conn, sent).
    PostgresAnswers exchange(pg_conn* conn, const std::function<void(PostgresPipeline&)>& queue,
                             Sent sent = Sent::noCommit);
    // BEGIN, the question of the transaction's id and the statement, in one round trip; with
    // `commit`, runCommittingTogether().
    PostgresResult runFirstInTransaction(pg_conn* conn, bool commit, const QByteArray& text,
                                         int count, const unsigned* types,
                                         const char* const* values, const int* lengths,
                                         const int* formats);
    // The statement, the transaction's id asked with it (PostgresWriteWithId) or else by a
    // question of its own, in a part of their own, committed at its end, after their answers
    // have been sent. A single write goes by its name in the session (PostgresNamedWrites),
    // parsed in the same part the first time.
    PostgresResult runCommittingTogether(pg_conn* conn, const QByteArray& text, int count,
                                         const unsigned* types, const char* const* values,
                                         const int* lengths, const int* formats);
    // Whether `result` is the server's refusal to run a statement by a name it no longer serves.
    static bool nameNoLongerServes(const pg_result* result);
    // Whether `result` is the server's answer, not libpq's word that the connection broke first.
    static bool answeredByServer(pg_conn* conn, const pg_result* result);
    // Keeps the transaction's id that `answer` gives; false when it gives none.
    bool keepTransactionId(const pg_result* answer);
    // Keeps what became of a COMMIT sent with its statement, for commit() to tell.
    void keepCommitAnswer(pg_conn* conn, PostgresResult answer);

    QString m_conninfo;
    std::unique_ptr<pg_conn, Finisher> m_conn;
    PostgresCatalog m_catalog;
    PostgresNotifications m_notifications;
    PostgresNamedWrites m_namedWrites;
    std::unique_ptr<PostgresReconnect> m_reconnect; // made when first needed
    std::optional<QDateTime> m_cutOffSince;
    bool m_silentCommit = false;
    bool m_tablesAnnounce = false;
    bool m_openedBefore = false;
    bool m_setUp = false; // the session's set-up has been answered
    Transaction m_transaction = Transaction::none;
    QString m_transactionId;
    QString m_sessionOfCommit;
    // The answer to a COMMIT sent with its statement, until commit() tells it.
    enum class SentCommit { none, received, lost, refused };
    SentCommit m_sentCommit = SentCommit::none;
    PostgresResult m_commitRefusal;
    bool m_countsWaits = false;
    std::optional<ReadAlong> m_readAlong;
    struct ReadAhead {
        QByteArray text;
        PostgresResult result;
    };
    std::optional<ReadAhead> m_readAhead;
};
