#pragma once
// Makes the program's tables in an empty PostgreSQL database from the schema built into the
// program: empty, with demo rows, or with every row of an existing database file. Everything
// happens in one transaction: the tables and all their rows arrive, or nothing does.

#include "DemoRows.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace PostgresDatabase {

// What create() filled the server's database with: the database's name and each table's rows,
// in the order the tables were filled; no tables when it made them empty.
struct Filled {
    QString database;
    std::vector<std::pair<QString, qint64>> rowsPerTable;
};

// Makes the schema in the database that `conninfo` names, which must hold no tables yet. With
// `demo`, adds demo rows of that size; with `fromFile`, copies every row of that database file,
// keys kept, and sets each key sequence past the largest key copied. Throws EDatabaseError
// (a database not empty, a file that cannot be copied whole) and EEngineError (the server's
// refusals); nothing is left made then.
Filled create(const QString& conninfo, const std::optional<DemoSize>& demo,
              const QString& fromFile = QString());

} // namespace PostgresDatabase
