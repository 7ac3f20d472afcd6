#pragma once
// The program's tables as both engines make them: the schema texts built into the program, so
// a database can be made from any folder, and the one description of the tables and their
// columns that the copy, the check of a database file and the data module's fields follow.

#include <QString>
#include <QStringList>
#include <vector>

namespace DatabaseSchema {

// The SQLite schema's SQL text (data/schema.sql).
QString sqlite();
// The PostgreSQL schema's SQL text: the tables (data/schema-postgresql.sql), then the triggers
// that announce their changes.
QString postgresql();
// The triggers that announce changes of the tables' rows to every copy of the program
// (data/changes-postgresql.sql); made only where missing, so it may run on any database that
// holds the tables.
QString postgresqlChangeAnnouncements();

enum class ColumnType {
    Integer, // INTEGER
    Text, // VARCHAR(size)
};

struct Column {
    QString name;
    ColumnType type;
    int size = 0; // characters of a text column; 0 for an integer
    bool key = false; // the primary key, assigned by the engine
    bool nullable = true; // may be left empty (NULL)
};

struct Table {
    QString name;
    std::vector<Column> columns; // the key, Код, first; then in the order the schema files declare

    const Column& key() const { return columns.front(); }
    QStringList columnNames() const;
};

// Every table with every column, in the order that keeps each reference pointing at a row of a
// table listed before it.
const std::vector<Table>& tables();

// A described column; throws std::out_of_range when the table has no such column.
const Column& column(const QString& table, const QString& column);

} // namespace DatabaseSchema
