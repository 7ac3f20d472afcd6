#pragma once
// The texts of PostgreSQL's errors in the user's words: where the server is and why it cannot
// be reached, a refused login with the password file that supplied (or lacked) the password,
// keys and empty values refused, a connection lost or a server shut down. Each error carries its
// kind, the SQLSTATE and the server's own text.

#include "EngineError.h"

#include <QString>

struct pg_conn;
struct pg_result;

namespace PostgresMessages {

// Where `conn` goes: "сервер «host», порт N" or "сокет «/dir/.s.PGSQL.N»".
QString placeOf(pg_conn* conn);
// The password file libpq reads for `conn`: its "passfile" option, PGPASSFILE or ~/.pgpass.
QString passwordFileOf(pg_conn* conn);

// A connection that could not be made (PQconnectdb's or PQreset's failure).
EEngineError connectError(pg_conn* conn);
// A statement that failed: `result` may be null when the connection broke; `sql` is the
// statement's text, which tells a refused delete from a row naming a missing parent.
EEngineError statementError(pg_conn* conn, const pg_result* result, const QString& sql);
// A commit whose answer the connection lost, and which the server, asked afterwards, says did
// not happen.
EEngineError commitNotDoneError(pg_conn* conn);
// A commit whose answer the connection lost, while what became of it cannot be told; `reason`
// says why (the server out of reach, say).
EEngineError commitInDoubtError(const QString& reason);
// A server that stayed silent past PostgresSilence's limit, its connection dropped; the next
// action connects anew.
EEngineError silentServerError(pg_conn* conn);
// The same while a commit was on its way: whether it happened is asked on the next save.
EEngineError silentCommitError(pg_conn* conn);
// A failure of our own making, e.g. an unknown parameter name.
EEngineError ownError(const QString& text);

} // namespace PostgresMessages
