#pragma once
// How long the program waits for a server that says nothing: a cable cut, a frozen machine or a
// dropped network leave the connection open with no reset ever coming, so every wait for an
// answer ends once the server has been silent for `limitMs`, counted from the request and again
// from each piece of the answer that arrives. A slow but living server (a long statement, a lock
// waited for up to lock_timeout) answers within it.

#include <QDeadlineTimer>

struct pg_conn;

namespace PostgresSilence {

constexpr int limitMs = 10000;
// The same bound for making a connection, as libpq's connect_timeout takes it.
constexpr int connectLimitSeconds = limitMs / 1000;

// Waits until libpq can hand over the next result without blocking: true then (also when the
// connection broke, which the result tells), false when the server stayed silent past the limit.
bool awaitResult(pg_conn* conn);
// Ends a connection whose server stayed silent: its socket is shut down, so that libpq and
// every watcher of the socket take it as broken and no request is ever sent on it again.
void dropSilent(pg_conn* conn);

} // namespace PostgresSilence
