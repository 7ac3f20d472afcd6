#pragma once
// What the schema of the open database declares about its tables, read from the database itself:
// nothing here knows a particular table.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

struct sqlite3;

struct EngineForeignKey {
    QString parentTable;
    QStringList childColumns; // in the referring table
    QStringList parentColumns; // empty when the key refers to the parent's primary key
};

namespace SqliteSchema {

// The foreign keys that `table` declares, in declaration order.
std::vector<EngineForeignKey> foreignKeys(sqlite3* db, const QString& table);
// The columns of the table's primary key, in key order (empty for a rowid-only table).
QStringList primaryKey(sqlite3* db, const QString& table);
// The tables whose foreign keys refer to `table`.
QStringList referringTables(sqlite3* db, const QString& table);
// Whether `table` holds a row with these values in these columns.
bool rowExists(sqlite3* db, const QString& table, const QStringList& columns,
               const QVariantList& values);

} // namespace SqliteSchema
