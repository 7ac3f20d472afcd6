#pragma once
// The program's database on a server copied into a new database file: every row of every table
// with its key, read in one snapshot of the server (one moment's state, whatever other copies of
// the program save meanwhile) and written into a file made with the program's SQLite schema.
// `tarvelo-newdb --postgresql CONNINFO --from FILE` loads such a file back onto a server.

#include "BackgroundCopy.h"

#include <QString>

class Engine;

namespace ServerCopy {

// Takes the snapshot of the database open in `source`, on a connection of its own, in the
// calling thread, and returns the work that copies it into the file `target`, all rows or none,
// written as SqliteEngine::writeNewFile() writes a file; the work may run once in any thread.
// Both throw EEngineError with a message naming the target; an abandoned work throws EAbort.
BackgroundCopy::Work prepare(Engine& source, const QString& target);

} // namespace ServerCopy
