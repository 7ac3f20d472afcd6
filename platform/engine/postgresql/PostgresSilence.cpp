/*
 * Waits in poll() under a renewable deadline, and breaks a connection by shutting its socket down.
 */
#include "PostgresSilence.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

namespace PostgresSilence {

bool awaitResult(pg_conn* conn)
{
    QDeadlineTimer silence(limitMs);
    while (PQisBusy(conn)) {
        if (PQsocket(conn) < 0)
            return true; // the connection is gone: libpq's result tells
        pollfd answer{PQsocket(conn), POLLIN, 0};
        const int ready = ::poll(&answer, 1, int(silence.remainingTime()));
        if (ready == 0)
            return false;
        if (ready < 0)
            continue; // a signal; the deadline still holds
        if (PQconsumeInput(conn) == 0)
            return true;
        // Arriving bytes restart the full limit, so a long result may take longer than limitMs in
        // total.
        silence.setRemainingTime(limitMs);
    }
    return true;
}

void dropSilent(pg_conn* conn)
{
    // shutdown() leaves the descriptor open for libpq to close.
    if (PQsocket(conn) >= 0)
        ::shutdown(PQsocket(conn), SHUT_RDWR);
}

} // namespace PostgresSilence
