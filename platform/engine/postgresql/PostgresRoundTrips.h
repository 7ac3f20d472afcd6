#pragma once
// How many times this process has waited for a PostgreSQL server's answer: one round trip is
// one wait, whether it brings back one statement's result or a whole pipeline's. Every wait of
// the engine is counted here, so the tests and the benchmark can tell what an action costs on a
// network. Safe to use from any thread.

class PostgresRoundTrips {
public:
    // Called once for each wait for the server's answer.
    static void count();
    // Every wait counted so far.
    static long long total();
};
