#pragma once
// The program's database on a server copied into a new database file: every row of every table
// with its key, read in one snapshot of the server (one moment's state, whatever other copies of
// the program save meanwhile) and written into a file made with the program's SQLite schema.
// `tarvelo-newdb --postgresql CONNINFO --from FILE` loads such a file back onto a server.

#include <QString>

class Engine;

namespace ServerCopy {

// Copies the database open in `source` into the file `target`, all rows or none, written as
// SqliteEngine::writeNewFile() writes a file. Throws EEngineError with a message naming the
// target.
void save(Engine& source, const QString& target);

} // namespace ServerCopy
