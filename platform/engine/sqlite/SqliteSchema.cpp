#include "SqliteSchema.h"

#include "SqlName.h"
#include "SqliteStatement.h"

namespace SqliteSchema {

using SqlName::quoted;

std::vector<EngineForeignKey> foreignKeys(sqlite3* db, const QString& table)
{
    SqliteStatement statement(
        db, QStringLiteral("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) "
                           "ORDER BY id, seq"));
    statement.bind(1, table);
    std::vector<EngineForeignKey> keys;
    qint64 currentId = -1;
    for (const RowValues& row : statement.fetchAll()) {
        if (keys.empty() || row[0].toLongLong() != currentId) {
            currentId = row[0].toLongLong();
            keys.push_back({row[1].toString(), {}, {}});
        }
        keys.back().childColumns << row[2].toString();
        // "to" is NULL when the declaration names no parent columns; the list then stays empty.
        if (row[3].isValid())
            keys.back().parentColumns << row[3].toString();
    }
    return keys;
}

QStringList primaryKey(sqlite3* db, const QString& table)
{
    // pk is the column's place in the key counted from 1, and 0 for a column outside it.
    SqliteStatement statement(
        db, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"));
    statement.bind(1, table);
    QStringList columns;
    for (const RowValues& row : statement.fetchAll())
        columns << row[0].toString();
    return columns;
}

QStringList referringTables(sqlite3* db, const QString& table)
{
    // DISTINCT is needed because a table with several keys to the parent, or one key of several
    // columns, yields several rows.
    SqliteStatement statement(
        db, QStringLiteral(
                "SELECT DISTINCT m.name FROM sqlite_schema AS m, "
                "pragma_foreign_key_list(m.name) AS f "
                "WHERE m.type = 'table' AND f.\"table\" = ? COLLATE NOCASE ORDER BY m.name"));
    statement.bind(1, table);
    QStringList tables;
    for (const RowValues& row : statement.fetchAll())
        tables << row[0].toString();
    return tables;
}

// `columns` must not be empty, or the WHERE clause would be invalid SQL, and `values` must match
// it in number and order. A null value finds no row, since "= NULL" is not true in SQL.
bool rowExists(sqlite3* db, const QString& table, const QStringList& columns,
               const QVariantList& values)
{
    QStringList conditions;
    for (const QString& column : columns)
        conditions << quoted(column) + QStringLiteral(" = ?");
    SqliteStatement statement(db,
                              QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                  .arg(quoted(table), conditions.join(QStringLiteral(" AND "))));
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    return !statement.fetchAll().empty();
}

} // namespace SqliteSchema
