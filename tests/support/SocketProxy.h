#pragma once
// A relay between libpq and the test server's Unix socket, in a thread of its own, that stands
// for the network between the program and its server. It forwards everything both ways and,
// when told, breaks the connection at the worst moment of a save: right after the server has
// ended a transaction that wrote (the commit happened; the client never hears of it), or right
// before its commit reaches the server (the transaction never commits). It can
// also refuse every new connection, as a server out of reach does, and counts the sessions and
// answers it relays. It reads the protocol's message framing only, and only on this machine.

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

class SocketProxy {
public:
    // Relays to the socket of the shared test server.
    SocketProxy();
    ~SocketProxy();
    SocketProxy(const SocketProxy&) = delete;
    SocketProxy& operator=(const SocketProxy&) = delete;

    // A libpq connection string for `database` through the proxy.
    QString conninfo(const QString& database,
                     const QString& user = QStringLiteral("postgres")) const;

    // The next answer that ends a transaction in which a row was written (a COMMIT's, or a
    // write's outside a transaction) is dropped, and both sides of that connection are closed.
    // The answers of a pipeline part whose client asked for them after its last statement (a
    // flush request) left before the part's transaction ended, and pass on.
    void cutAfterNextCommit() { m_cutAfterCommit = true; }
    // The same, and every answer of the request that carried that commit is dropped with it: a
    // request that sent its statements and their commit together hears nothing at all. (The
    // answers of a transaction that wrote are held until its COMMIT comes; one that waits for
    // them before it commits gets them after a second.)
    void loseEveryAnswerOfNextCommit() { m_loseEveryAnswer = true; }
    // The next commit the client sends (a COMMIT, or the sync that ends a pipeline part which
    // wrote outside a transaction) is dropped, and both sides are closed; what the client sent
    // before it in the same request has reached the server.
    void cutBeforeNextCommit() { m_cutBeforeCommit = true; }
    // While false, every new connection is closed at once.
    void setReachable(bool reachable) { m_reachable = reachable; }
    // Closes every connection it relays, both sides, as a server that went down does.
    void dropConnections();
    // While true, nothing passes either way and every socket stays open, as on a network that
    // went silent (a cable cut, a frozen server machine): new connections are taken and hear
    // nothing. False again, what the sides sent meanwhile passes on.
    void setSilent(bool silent);
    // The next commit the client sends is passed to the server, and then the relay falls silent
    // (setSilent): the commit happens, its answer never comes.
    void silenceAfterNextCommit() { m_silenceAfterCommit = true; }
    // The next commit the client sends is kept from the server, and the relay falls silent: the
    // commit never happens, and no answer comes.
    void silenceBeforeNextCommit() { m_silenceBeforeCommit = true; }
    // Connections broken so far on purpose.
    int cuts() const { return m_cuts; }
    // The server's answers relayed so far that said it was ready for the next query, on every
    // connection, leaving out the one that ends each connection's start: one for each
    // synchronisation point of the client's requests (a single statement, a query of several
    // statements or each part of a pipeline).
    int answers() const { return m_answers; }
    // The connections relayed so far that the server accepted and made ready for queries.
    int sessions() const { return m_sessions; }

private:
    void relay();

    QTemporaryDir m_dir;
    QString m_target;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_cutAfterCommit{false};
    std::atomic<bool> m_cutBeforeCommit{false};
    std::atomic<bool> m_loseEveryAnswer{false};
    std::atomic<bool> m_reachable{true};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_silenceAfterCommit{false};
    std::atomic<bool> m_silenceBeforeCommit{false};
    std::atomic<int> m_cuts{0};
    std::atomic<int> m_answers{0};
    std::atomic<int> m_sessions{0};
    std::thread m_thread;
};
