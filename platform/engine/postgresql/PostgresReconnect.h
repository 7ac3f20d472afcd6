#pragma once
// Makes a lost server connection anew in the background while the event loop runs, so that a
// copy left idle through a server's restart or a network's outage comes back by itself. The
// first attempt goes at once, the next ones after pauses that grow to a few seconds; each is
// made without blocking the thread (libpq's PQconnectStartParams and PQconnectPoll, driven by
// the socket) and given up when the server stays silent past PostgresSilence's limit.

#include <QTimer>
#include <functional>
#include <memory>

struct pg_conn;
class QSocketNotifier;

class PostgresReconnect {
public:
    // `begin` starts one attempt (PQconnectStartParams), null when it cannot; `connected` takes
    // the connection an attempt made, and owns it from then on.
    PostgresReconnect(std::function<pg_conn*()> begin, std::function<void(pg_conn*)> connected);
    ~PostgresReconnect();
    PostgresReconnect(const PostgresReconnect&) = delete;
    PostgresReconnect& operator=(const PostgresReconnect&) = delete;

    // Starts the attempts; nothing while they run already.
    void start();
    // Stops them, abandoning an attempt on its way (the connection was made otherwise).
    void stop();
    bool running() const { return m_running; }

    // The pauses between attempts; the last one repeats.
    static constexpr int pausesMs[] = {250, 500, 1000, 2000};

private:
    void attempt();
    // Takes the attempt one step further, as libpq's last answer asked.
    void poll();
    void watchSocket(bool forWriting);
    void dropSocket();
    void attemptFailed();
    void abandonAttempt();

    std::function<pg_conn*()> m_begin;
    std::function<void(pg_conn*)> m_connected;
    bool m_running = false;
    size_t m_failures = 0;
    pg_conn* m_attempt = nullptr;
    std::unique_ptr<QSocketNotifier> m_socket;
    QTimer m_pause;
    QTimer m_silence;
};
