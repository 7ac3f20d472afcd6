#pragma once
// A consistent copy of a database file, made with SQLite's online backup interface: the copy
// holds the database as of one moment, also while another connection is writing to it.

#include <QString>

struct sqlite3;

namespace DatabaseCopy {

// Copies the open database `source` into the file `target`. The copy is written to a temporary
// file beside `target` and renamed over it only when complete, so a failed copy never leaves a
// half-written file under the target's name nor spoils an older file of that name.
// Throws EEngineError with a message naming the target on any failure.
void copy(sqlite3* source, const QString& target);

// The same from a file, opened for reading only (never created).
void copyFile(const QString& source, const QString& target);

} // namespace DatabaseCopy
