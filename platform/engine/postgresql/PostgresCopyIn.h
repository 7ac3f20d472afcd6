#pragma once
// Rows streamed into a table of the server with COPY, the fastest way in: two million load rows
// arrive in seconds, not minutes, and are never held in memory whole.

#include "ResultSet.h"

#include <QString>
#include <functional>

class PostgresConnection;

namespace PostgresCopyIn {

// Runs `copySql` ("COPY table (columns) FROM STDIN") on `server` and sends the rows that `next`
// puts into its argument, one a call, until it returns false. Throws EEngineError with the
// server's verdict on the rows.
void run(PostgresConnection& server, const QString& copySql,
         const std::function<bool(RowValues&)>& next);

} // namespace PostgresCopyIn
