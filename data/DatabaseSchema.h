#pragma once
// The program's tables as both engines make them: the schema texts built into the program, so
// a database can be made from any folder, and the tables with the columns that hold their rows.

#include <QString>
#include <QStringList>
#include <vector>

namespace DatabaseSchema {

// The SQLite schema's SQL text (data/schema.sql).
QString sqlite();
// The PostgreSQL schema's SQL text (data/schema-postgresql.sql).
QString postgresql();

struct Table {
    QString name;
    QStringList columns; // the key, Код, first
};

// Every table with every column, in the order that keeps each reference pointing at a row of a
// table listed before it.
const std::vector<Table>& tables();

} // namespace DatabaseSchema
