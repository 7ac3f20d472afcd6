#pragma once
// The program's database on a server copied into a new database file: every row of every table
// with its key, read in one snapshot of the server (one moment's state, whatever other copies of
// the program save meanwhile) and written into a file made with the program's SQLite schema.
// `tarvelo-newdb --postgresql CONNINFO --from FILE` loads such a file back onto a server.

#include <QString>

namespace ServerCopy {

// Copies the database that `conninfo` names into the file `target`, all rows or none, written
// as DatabaseCopy::write() writes a copy. Throws EEngineError with a message naming the target.
void save(const QString& conninfo, const QString& target);

} // namespace ServerCopy
