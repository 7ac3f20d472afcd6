#pragma once
// Where a statement on the server runs. One connection serves one statement at a time, and a
// statement that streams its rows keeps its connection until it is reset; a statement that
// comes meanwhile (a query opened while another one is opening) runs on a second connection.

class PostgresConnection;

class PostgresConnections {
public:
    virtual ~PostgresConnections() = default;
    // A connection free for a statement that runs to its end at once (throws EEngineError when
    // none can be made).
    virtual PostgresConnection& forStatement() = 0;
    // The connection a statement may stream its rows on, or null when it must fetch them at once
    // (the connection streams already, or a write transaction is open).
    virtual PostgresConnection* forStream() = 0;
    // A stream was left before its end: its connection is given up (closing it stops the
    // server at once; reading the rest would take as long as the rows it has sent).
    virtual void abandon(PostgresConnection& connection) = 0;
};
