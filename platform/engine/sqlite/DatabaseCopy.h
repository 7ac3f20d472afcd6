#pragma once
// A consistent copy of a database as a new database file: made with SQLite's online backup
// interface from an open file, or filled by the caller (rows read from a server). The copy holds
// the database as of one moment, also while another connection is writing to it.

#include "EngineError.h"

#include <QString>
#include <functional>

class CopyProgress;
class SqliteEngine;
struct sqlite3;

namespace DatabaseCopy {

// The error of a copy into `target` that failed for `reason`: "Не удалось сохранить копию базы
// данных в «TARGET»: REASON", the target's absolute path.
EEngineError failure(const QString& target, const QString& reason);

// Writes a new database file at `target`: `fill` gets the open, empty file to write. The file
// is written under a temporary name beside `target` and renamed over it only when complete, so
// a failed copy never leaves a half-written file under the target's name nor spoils an older
// file of that name. Throws EEngineError with a message naming the target on any failure,
// also one that `fill` throws, except EAbort, which passes as it is.
void write(const QString& target, const std::function<void(SqliteEngine& file)>& fill);

// Copies the open database `source` into the file `target`, as write() does, a few hundred pages
// at a time, reporting to `progress` when given. A copy abandoned through `progress` throws
// EAbort and leaves no file behind.
void copy(sqlite3* source, const QString& target, CopyProgress* progress = nullptr);

// The same from a file, opened for reading only (never created) on a connection of the copy's
// own: the whole copy may run in a thread of its own.
void copyFile(const QString& source, const QString& target, CopyProgress* progress = nullptr);

} // namespace DatabaseCopy
