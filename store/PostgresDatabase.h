#pragma once
// Makes the program's tables in an empty PostgreSQL database from the schema built into the
// program: empty, with demo rows, or with every row of an existing database file. Everything
// happens in one transaction: the tables and all their rows arrive, or nothing does.

#include "DemoRows.h"

#include <QString>
#include <QStringList>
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

// What upgrade() did to the database that `conninfo` names.
struct Upgraded {
    QString database;
    // The tables whose changes the program's copies hear of by themselves from now on, and
    // did not before; empty when the database was up to date.
    QStringList tablesNowAnnouncing;
};

// Brings a database made by an earlier version of the program up to date: the triggers that
// announce every change of the tables' rows to the copies of the program, where missing. One
// transaction: all of it arrives or nothing does; running it again changes nothing. Throws
// EDatabaseError when the database does not hold the program's tables, EEngineError on the
// server's refusals.
Upgraded upgrade(const QString& conninfo);

} // namespace PostgresDatabase
