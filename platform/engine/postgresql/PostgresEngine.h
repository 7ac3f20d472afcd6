#pragma once
// The server engine: a PostgreSQL database through libpq (see PostgresConnection), on one
// connection; every statement fetches its whole result, so statements may interleave. A
// connection the server dropped is made anew before the next statement; the server's refusals
// already name the tables concerned. Every write runs in a transaction whose id the server
// tells in the round trip of its first statement; a commit whose answer the connection lost is
// settled by asking the server what became of that transaction.

#include "Engine.h"
#include "PostgresConnection.h"

#include <memory>

class PostgresEngine : public Engine {
public:
    // Connects at once; throws EEngineError naming the server and the reason.
    explicit PostgresEngine(const QString& conninfo);

    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    bool inTransaction() override;
    void begin() override;
    void commit() override;
    void rollBack() noexcept override;
    bool commitCanBeLost() const override { return true; }
    QString lostTransaction() const override { return m_lostTransaction; }
    // Asks the server, on a new connection, what became of `transaction`; a session that is
    // still ending on the server is waited for a few seconds.
    bool committed(const QString& transaction) override;
    void beginCommittingWithNextStatement() override;
    QString lostSession() const override { return m_connection.lostSession(); }
    // Waits a few seconds for the session to end, as committed() waits for its transaction.
    bool stored(const LostWrite& write) override;
    EEngineError missingParentError(const EEngineError& error, const QString& table,
                                    const QStringList& columns,
                                    const QVariantList& values) override;
    EEngineError referencedRowError(const EEngineError& error, const QString& table) override;
    // A snapshot on a connection of its own to the same database.
    std::unique_ptr<EngineSnapshot> snapshot() override;
    // Changes show by themselves when the tables' triggers announce them.
    bool followsOthersChanges() override { return m_connection.tablesAnnounceChanges(); }
    void setOthersChangeListener(OthersChangeListener listener) override;
    void checkOthersChanges() override;
    // Sent with its query in one request, from one moment (see PostgresStatement).
    bool readsAlong() const override { return true; }
    void readAlong(ReadAlong read) override { m_connection.setReadAlong(std::move(read)); }
    // The server's place as last connected, also while it is out of reach.
    QString location() const override;
    std::optional<QDateTime> cutOffSince() const override { return m_connection.cutOffSince(); }

private:
    // Returns once the server's process `session` has ended: what it was writing is then
    // stored or undone. A session of this program's own that the server still keeps, its
    // connection gone (dropped as silent, say), is ended first. Throws Kind::commitInDoubt after
    // a few seconds.
    void awaitEnd(const QString& session);
    // Refuses to ask a server that has just stayed silent while a commit was on its way: the
    // question waits for the next save.
    void askLaterAfterSilence();
    // Ends the server's process `session` when it is one of this program's, of this login.
    void endLostSession(const QString& session);

    QString m_conninfo;
    PostgresConnection m_connection;
    QString m_lostTransaction;
    mutable QString m_location;
};
