#pragma once
// The texts of engine errors: SQLite's own text, cleaned, or a clear one of ours where SQLite's
// says nothing to a user (a file missing, locked by another writer, a row changed meanwhile).

#include "Exception.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace EngineMessages {

// Without trailing blanks, control characters and periods.
QString cleaned(const QString& text);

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

// The stored row no longer holds the values it was read with (SQLITE_ABORT).
EEngineError conflictError();
// A delete refused by a foreign key; `referringTables` are the tables whose rows refer.
EEngineError referencedRowError(const QStringList& referringTables, int extendedCode);
// An insert or update naming a row that does not exist; `parentTable` may be unknown (empty).
EEngineError missingParentError(const QString& parentTable, int extendedCode);
// A failure of our own making, e.g. a write the result cannot express (SQLITE_ERROR).
EEngineError ownError(const QString& text);
// Whether the error is another program holding the file past the wait.
bool isBusy(const EEngineError& error);

} // namespace EngineMessages
