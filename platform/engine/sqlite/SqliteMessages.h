#pragma once
// The texts of SQLite's errors: its own text, cleaned, or a clear one of ours where SQLite's says
// nothing to a user (a file missing, locked by another writer, a disk full), each with the kind
// of failure that SQLite's result code means.

#include "EngineError.h"

#include <QString>

struct sqlite3;

namespace SqliteMessages {

// The connection's last error after result code `rc`. SQLITE_BUSY (the busy timeout ran out)
// and the failures to write the file (disk full, an I/O error, a folder or file that cannot be
// written) get clear texts of our own; everything else keeps SQLite's.
EEngineError lastError(sqlite3* db, int rc);

// An open that failed with `rc`, explained from the file itself: missing, a folder, not
// readable, not a database, a Jet/Access file.
EEngineError openError(const QString& absolutePath, int rc);
// The file opened but cannot be written, so no save could ever succeed.
EEngineError readOnlyError(const QString& absolutePath);
// A zero-length file: SQLite would take it for an empty database, but it holds no tables.
EEngineError emptyFileError(const QString& absolutePath);

} // namespace SqliteMessages
