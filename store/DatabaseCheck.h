#pragma once
// Whether a file is a sound database of this program, e.g. a backup before it is copied over
// db.mdb: it opens, SQLite's integrity check passes, and the three tables have the columns the
// program binds, of types it accepts. Reads only.

#include <QString>
#include <QStringList>

namespace DatabaseCheck {

// The faults found, one sentence each; empty when the file is sound.
QStringList problems(const QString& path);

} // namespace DatabaseCheck
