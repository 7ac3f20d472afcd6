/*
 * Checks a database file and returns its problems as lines for the user; an empty list means none
 * were found. problems() opens the file read-only, runs SQLite's integrity check first and
 * compares the tables with DatabaseSchema only if that check finds nothing. The helpers share the
 * one open connection.
 */
#include "DatabaseCheck.h"

#include "DatabaseSchema.h"
#include "EngineSchema.h"
#include "Exception.h"
#include "ReadOnlyDatabase.h"
#include "Statement.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

QStringList integrityProblems(sqlite3* db)
{
    QStringList problems;
    try {
        Statement check(db, QStringLiteral("PRAGMA integrity_check"));
        // SQLite answers with a single row "ok" for a sound file, otherwise with rows that
        // describe the damage.
        for (const RowValues& row : check.fetchAll()) {
            const QString text = row[0].toString();
            if (text != QLatin1String("ok"))
                problems << QStringLiteral("Проверка целостности: %1").arg(text);
        }
    } catch (const EEngineError& error) {
        // A file damaged badly enough stops the check itself.
        problems << QStringLiteral("Проверка целостности: %1").arg(error.message());
    }
    return problems;
}

bool tableExists(sqlite3* db, const QString& table)
{
    // Only real tables count: a view of the same name is not found.
    Statement find(db,
                   QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    find.bind(1, table);
    return !find.fetchAll().empty();
}

// The field types the program binds a described column's values to.
bool accepted(TFieldType type, DatabaseSchema::ColumnType described)
{
    // An integer column may have any integer field type; every other described type has to arrive
    // as a string.
    if (described == DatabaseSchema::ColumnType::Integer)
        return isIntegerType(type);
    return type == TFieldType::ftString || type == TFieldType::ftWideString;
}

QStringList tableProblems(sqlite3* db, const DatabaseSchema::Table& expected)
{
    const QString& table = expected.name;
    // A missing table gives one line and ends here, because the SELECT below cannot be prepared
    // without it.
    if (!tableExists(db, table))
        return {QStringLiteral("Нет таблицы «%1»").arg(table)};
    // The table's columns as the program's queries describe them, without reading a row.
    const Statement describe(
        db, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(EngineSchema::quoted(table)));
    const std::vector<ColumnInfo> columns = describe.columns();
    QStringList problems;
    // The loop follows the expected columns, so extra columns in the table are not reported. Names
    // are compared exactly, including case.
    for (const DatabaseSchema::Column& column : expected.columns) {
        const QString& name = column.name;
        const auto found = std::find_if(columns.begin(), columns.end(),
                                        [&](const ColumnInfo& info) { return info.name == name; });
        if (found == columns.end())
            problems << QStringLiteral("В таблице «%1» нет столбца «%2»").arg(table, name);
        else if (!accepted(found->type, column.type))
            problems << QStringLiteral("Столбец «%1» таблицы «%2» имеет неподходящий тип %3")
                            .arg(name, table,
                                 found->declaredType.isEmpty() ? QStringLiteral("(не указан)")
                                                               : found->declaredType);
    }
    return problems;
}

} // namespace

namespace DatabaseCheck {

QStringList problems(const QString& path)
{
    try {
        const ReadOnlyDatabase database(path);
        QStringList found = integrityProblems(database.handle());
        // Damage hides the schema findings, which could be mere consequences of it.
        if (!found.isEmpty())
            return found;
        for (const DatabaseSchema::Table& table : DatabaseSchema::tables())
            found << tableProblems(database.handle(), table);
        return found;
    } catch (const Exception& error) {
        // An Exception from any step becomes the only line returned, in place of whatever had been
        // collected before it.
        return {error.message()};
    }
}

} // namespace DatabaseCheck
