/*
 * Checks a database file in two stages and returns the faults as sentences for the user. SQLite's
 * own integrity check runs first, and only when it finds nothing are the tables compared, one by
 * one, with the description in DatabaseSchema. An Exception from opening or comparing becomes a
 * list of one message, so a file that cannot be opened is reported the same way as a damaged one.
 */
#include "DatabaseCheck.h"

#include "DatabaseSchema.h"
#include "Exception.h"
#include "SqlName.h"
#include "SqliteEngine.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QStringList integrityProblems(Engine& db)
{
    QStringList problems;
    try {
        for (const RowValues& row :
             db.prepare(QStringLiteral("PRAGMA integrity_check"))->fetchAll()) {
            const QString text = row[0].toString();
            // A sound file gives the single row "ok"; otherwise each row describes damage and
            // becomes one entry.
            if (text != QLatin1String("ok"))
                problems << QStringLiteral("Проверка целостности: %1").arg(text);
        }
    } catch (const EEngineError& error) {
        // A file damaged badly enough stops the check itself.
        problems << QStringLiteral("Проверка целостности: %1").arg(error.message());
    }
    return problems;
}

bool tableExists(Engine& db, const QString& table)
{
    const std::unique_ptr<EngineStatement> find =
        db.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"));
    find->bind(1, table);
    return !find->fetchAll().empty();
}

// The field types the program binds a described column's values to.
bool accepted(TFieldType type, DatabaseSchema::ColumnType described)
{
    if (described == DatabaseSchema::ColumnType::Integer)
        return isIntegerType(type);
    return type == TFieldType::ftString || type == TFieldType::ftWideString;
}

// Walks the expected columns, not the file's, so an additional column in the file is not reported.
// A missing table gives one entry and ends here, since the SELECT below would fail on it.
QStringList tableProblems(Engine& db, const DatabaseSchema::Table& expected)
{
    const QString& table = expected.name;
    if (!tableExists(db, table))
        return {QStringLiteral("Нет таблицы «%1»").arg(table)};
    // The table's columns as the program's queries describe them, without reading a row.
    const std::vector<ColumnInfo> columns =
        db.prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(SqlName::quoted(table)))
            ->columns();
    QStringList problems;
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
        const std::unique_ptr<SqliteEngine> database =
            SqliteEngine::openReadOnly(QFileInfo(path).absoluteFilePath());
        QStringList found = integrityProblems(*database);
        // The tables of a damaged file are not compared: its schema may be unreadable too.
        if (!found.isEmpty())
            return found;
        for (const DatabaseSchema::Table& table : DatabaseSchema::tables())
            found << tableProblems(*database, table);
        return found;
    } catch (const Exception& error) {
        // Table faults collected before the exception are dropped with the try block; only this
        // message is returned.
        return {error.message()};
    }
}

} // namespace DatabaseCheck
