#pragma once
// "Сохранить копию…": a database file that holds the open database as of one moment, also while
// another copy of the program writes to it. The program's database file is copied page by page
// with SQLite's online backup, on a connection of the copy's own; a database on a server is read
// in one snapshot into a new file.

#include "BackgroundCopy.h"

#include <QString>

class TADOConnection;

namespace CopyOfDatabase {

// In the calling thread: connects if closed and takes from the connection what the copy needs
// (the file's path; on a server, a snapshot on a connection of its own). Returns the work that
// writes the copy, to be run once in any thread (see BackgroundCopy). Both throw EEngineError
// naming the target on failure; nothing is left under the target's name then, and an older file
// of that name stays as it was.
BackgroundCopy::Work prepare(TADOConnection& connection, const QString& target);

// The same, written in the calling thread.
void save(TADOConnection& connection, const QString& target);

} // namespace CopyOfDatabase
