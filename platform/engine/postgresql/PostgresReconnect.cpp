/*
 * Runs a small state machine on the event loop: m_pause triggers attempt(), a socket notifier
 * drives poll() through libpq's handshake, and m_silence bounds the attempt. Each failure goes
 * through attemptFailed(), which tears the attempt down and starts the next pause; success hands
 * the connection to the callback. m_attempt is owned here until then.
 */
#include "PostgresReconnect.h"

#include "PostgresSilence.h"

#include <QSocketNotifier>
#include <algorithm>
#include <iterator>
#include <libpq-fe.h>
#include <utility>

PostgresReconnect::PostgresReconnect(std::function<pg_conn*()> begin,
                                     std::function<void(pg_conn*)> connected)
    : m_begin(std::move(begin)), m_connected(std::move(connected))
{
    m_pause.setSingleShot(true);
    QObject::connect(&m_pause, &QTimer::timeout, [this] { attempt(); });
    m_silence.setSingleShot(true);
    m_silence.setInterval(PostgresSilence::limitMs);
    QObject::connect(&m_silence, &QTimer::timeout, [this] { attemptFailed(); });
}

PostgresReconnect::~PostgresReconnect()
{
    abandonAttempt();
}

void PostgresReconnect::start()
{
    if (m_running)
        return;
    m_running = true;
    m_failures = 0;
    // Even the first attempt comes from the event loop, so start() returns before m_begin is
    // called.
    m_pause.start(0);
}

void PostgresReconnect::stop()
{
    m_running = false;
    m_pause.stop();
    abandonAttempt();
}

void PostgresReconnect::attempt()
{
    m_attempt = m_begin();
    if (!m_attempt || PQstatus(m_attempt) == CONNECTION_BAD) {
        attemptFailed();
        return;
    }
    // Started once per attempt and not renewed by poll(), so the limit covers the whole handshake.
    m_silence.start();
    // A new attempt goes on as if libpq had last asked to write.
    watchSocket(true);
}

void PostgresReconnect::poll()
{
    switch (PQconnectPoll(m_attempt)) {
    case PGRES_POLLING_OK: {
        m_silence.stop();
        dropSocket();
        m_running = false;
        // The state is cleared before the callback, so a start() or stop() made inside it cannot
        // close the connection just handed over.
        pg_conn* made = std::exchange(m_attempt, nullptr);
        m_connected(made);
        return;
    }
    case PGRES_POLLING_READING:
        watchSocket(false);
        return;
    case PGRES_POLLING_WRITING:
        watchSocket(true);
        return;
    default:
        attemptFailed();
        return;
    }
}

void PostgresReconnect::watchSocket(bool forWriting)
{
    // libpq may change the socket between steps (another address of the host), so each step
    // watches anew.
    dropSocket();
    const int socket = PQsocket(m_attempt);
    if (socket < 0) {
        attemptFailed();
        return;
    }
    m_socket = std::make_unique<QSocketNotifier>(socket, forWriting ? QSocketNotifier::Write
                                                                    : QSocketNotifier::Read);
    QObject::connect(m_socket.get(), &QSocketNotifier::activated, [this] {
        m_socket->setEnabled(false);
        poll();
    });
}

void PostgresReconnect::dropSocket()
{
    // It may be the notifier whose signal runs now: deleted once the signal has been handled.
    if (m_socket) {
        m_socket->setEnabled(false);
        m_socket.release()->deleteLater();
    }
}

void PostgresReconnect::attemptFailed()
{
    abandonAttempt();
    if (!m_running)
        return;
    const size_t last = std::size(pausesMs) - 1;
    // Failures 0, 1, 2 and 3 give 250, 500, 1000 and 2000 ms; min() holds later ones at the last
    // entry.
    m_pause.start(pausesMs[std::min(m_failures++, last)]);
}

void PostgresReconnect::abandonAttempt()
{
    m_silence.stop();
    // The notifier is disabled before PQfinish closes the descriptor it watches.
    dropSocket();
    if (m_attempt)
        PQfinish(std::exchange(m_attempt, nullptr));
}
