#pragma once
// "Сохранить копию…": a database file that holds the open database as of one moment, also while
// another copy of the program writes to it. The program's database file is copied page by page
// with SQLite's online backup; a database on a server is read in one snapshot into a new file.

#include <QString>

class TADOConnection;

namespace CopyOfDatabase {

// Connects if closed. Throws EEngineError naming the target on failure; nothing is left under
// the target's name then, and an older file of that name stays as it was.
void save(TADOConnection& connection, const QString& target);

} // namespace CopyOfDatabase
