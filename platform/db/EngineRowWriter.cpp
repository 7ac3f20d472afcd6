/*
 * Writes one edited result row back to the tables it came from, as INSERT, UPDATE or DELETE. The
 * constructor picks the row's own table by its key column; an update can also reach joined tables
 * through that table's foreign keys. Updates and deletes match the values originally read as well
 * as the key, so a row changed meanwhile matches nothing and raises a conflict. Foreign key
 * refusals are turned into errors that name the tables involved where these can be found.
 */
#include "EngineRowWriter.h"

#include "EngineMessages.h"
#include "EngineSchema.h"
#include "Statement.h"

#include <algorithm>
#include <sqlite3.h>

using EngineSchema::quoted;

namespace {

// Keeps a write to two tables whole: begun at once for writing, rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : m_db(db)
    {
        // IMMEDIATE takes the write lock here, so a busy database is reported before either table
        // has been touched.
        Statement(m_db, QStringLiteral("BEGIN IMMEDIATE")).execute();
        m_open = true;
    }
    ~WriteTransaction()
    {
        // Runs without checking the result: the destructor may be running while an exception is in
        // flight and must not throw another.
        if (m_open)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit()
    {
        Statement(m_db, QStringLiteral("COMMIT")).execute();
        // Reached only when COMMIT succeeded. If it throws, m_open stays true and the destructor
        // rolls back.
        m_open = false;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// Nulls are settled before the comparison: two nulls of different types are equal, while null and
// 0 or null and an empty text count as a change.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    return a == b;
}

// A foreign key refused the write. An ON DELETE RESTRICT key reports itself as a trigger's
// failure, so its text tells it apart from other triggers.
bool isForeignKeyFailure(const EEngineError& error)
{
    return error.extendedCode() == SQLITE_CONSTRAINT_FOREIGNKEY
        || (error.code() == SQLITE_CONSTRAINT && error.message().startsWith(QLatin1String("FOREIGN KEY constraint")));
}

} // namespace

EngineRowWriter::EngineRowWriter(sqlite3* db, const std::vector<ColumnInfo>& columns) : m_db(db), m_columns(columns)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].primaryKey && !columns[i].baseTable.isEmpty()) {
            m_table = columns[i].baseTable;
            m_keyColumn = i;
            return;
        }
    }
    throw EngineMessages::ownError(QStringLiteral("Результат запроса не содержит ключа таблицы, строку нельзя сохранить"));
}

// A base column selected twice is listed once, at its first position; otherwise an INSERT would
// name the same column twice.
std::vector<size_t> EngineRowWriter::columnsOf(const QString& table) const
{
    std::vector<size_t> result;
    QStringList seen;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo& column = m_columns[i];
        if (column.updatable && column.baseTable == table && !seen.contains(column.baseColumn)) {
            seen << column.baseColumn;
            result.push_back(i);
        }
    }
    return result;
}

// Finds read-only columns too, since the value is only needed to locate a row. Case is ignored
// because a foreign key may spell the name differently from the result. Returns -1 when the column
// is not selected.
int EngineRowWriter::resultColumn(const QString& table, const QString& column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].baseTable == table && m_columns[i].baseColumn.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

qint64 EngineRowWriter::insert(const RowValues& values, const std::vector<bool>& assigned)
{
    QStringList names;
    QVariantList written;
    for (size_t i : columnsOf(m_table)) {
        // Columns nobody assigned are left out, so the table's defaults apply to them instead of
        // NULL. Positions past the end of assigned count as unassigned.
        if (i < assigned.size() && assigned[i]) {
            names << m_columns[i].baseColumn;
            written << values[i];
        }
    }
    // SQL has no INSERT with an empty column list, so a row with nothing assigned needs this form.
    QString sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table));
    if (!names.isEmpty()) {
        QStringList quotedNames;
        for (const QString& name : names)
            quotedNames << quoted(name);
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(m_table), quotedNames.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }
    Statement statement(m_db, sql);
    for (int i = 0; i < written.size(); ++i)
        statement.bind(i + 1, written[i]);
    try {
        statement.execute();
    } catch (const EEngineError& error) {
        if (isForeignKeyFailure(error))
            raiseMissingParent(m_table, names, written, SQLITE_CONSTRAINT_FOREIGNKEY);
        throw;
    }
    // Belongs to the connection, not the statement, so it has to be read before anything else is
    // inserted.
    return sqlite3_last_insert_rowid(m_db);
}

// Groups the changed columns by table, completes the conditions of every group, and only then
// writes. An edit that cannot be expressed thus fails before any row is altered.
void EngineRowWriter::update(const RowValues& original, const RowValues& current)
{
    std::vector<TableUpdate> updates;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo& column = m_columns[i];
        if (!column.updatable || sameValue(original[i], current[i]))
            continue;
        auto target = std::find_if(updates.begin(), updates.end(),
                                   [&](const TableUpdate& update) { return update.table == column.baseTable; });
        if (target == updates.end()) {
            // The row's own table is written first.
            target = updates.insert(column.baseTable == m_table ? updates.begin() : updates.end(),
                                    TableUpdate{column.baseTable, {}, {}, {}, {}});
        }
        // When a base column appears twice in the result, its first changed occurrence supplies
        // the value.
        if (target->setColumns.contains(column.baseColumn))
            continue;
        target->setColumns << column.baseColumn;
        target->setValues << current[i];
    }
    // With nothing changed no statement runs, so a conflict is not looked for either.
    if (updates.empty())
        return;

    for (TableUpdate& update : updates) {
        if (update.table == m_table)
            addOwnRowConditions(update, original);
        else
            addJoinedRowConditions(update, original);
    }
    // A single UPDATE is atomic by itself. If autocommit is off, a transaction is already open;
    // SQLite cannot nest BEGIN, so its owner decides on commit or rollback.
    if (updates.size() == 1 || !sqlite3_get_autocommit(m_db)) {
        for (const TableUpdate& update : updates)
            runUpdate(update);
        return;
    }
    WriteTransaction transaction(m_db);
    // If the second table's update throws, leaving the scope undoes the first one.
    for (const TableUpdate& update : updates)
        runUpdate(update);
    transaction.commit();
}

void EngineRowWriter::remove(const RowValues& original)
{
    TableUpdate row{m_table, {}, {}, {}, {}};
    addOwnRowConditions(row, original);
    Statement statement(m_db, QStringLiteral("DELETE FROM %1 WHERE %2")
                                  .arg(quoted(m_table), row.conditions.join(QStringLiteral(" AND "))));
    for (int i = 0; i < row.conditionValues.size(); ++i)
        statement.bind(i + 1, row.conditionValues[i]);
    int changed = 0;
    try {
        changed = statement.execute();
    } catch (const EEngineError& error) {
        if (isForeignKeyFailure(error))
            throw EngineMessages::referencedRowError(EngineSchema::referringTables(m_db, m_table),
                                                     SQLITE_CONSTRAINT_FOREIGNKEY);
        throw;
    }
    // No row matched: it was deleted, or one of the compared values changed since it was read.
    if (changed == 0)
        throw EngineMessages::conflictError();
}

void EngineRowWriter::addOwnRowConditions(TableUpdate& update, const RowValues& original) const
{
    const QVariant& key = original[m_keyColumn];
    if (isNull(key))
        throw EngineMessages::ownError(QStringLiteral("У строки нет ключа, её нельзя сохранить"));
    update.conditions << quoted(m_columns[m_keyColumn].baseColumn) + QStringLiteral(" = ?");
    update.conditionValues << key;
    addOriginalValues(update, original);
}

// Locates the joined row through a foreign key of the row's own table. If orders.client refers to
// clients.id and the row was read with client = 7, the condition becomes id = 7. Keys that do not
// fit are passed over, and the first usable one is taken.
void EngineRowWriter::addJoinedRowConditions(TableUpdate& update, const RowValues& original) const
{
    const QString fields = update.setColumns.join(QStringLiteral(", "));
    for (const EngineForeignKey& key : EngineSchema::foreignKeys(m_db, m_table)) {
        if (key.parentTable.compare(update.table, Qt::CaseInsensitive) != 0)
            continue;
        // A foreign key declared without parent columns refers to the parent's primary key.
        const QStringList parentColumns =
            key.parentColumns.isEmpty() ? EngineSchema::primaryKey(m_db, update.table) : key.parentColumns;
        if (parentColumns.size() != key.childColumns.size())
            continue;
        QVariantList values;
        for (const QString& child : key.childColumns) {
            const int column = resultColumn(m_table, child);
            if (column < 0)
                break;
            // The original value is used because the same edit may change the link, while the
            // edited fields belong to the row that was joined when read.
            values << original[size_t(column)];
        }
        if (values.size() != key.childColumns.size())
            continue;
        // A null link means no parent row was joined, as in an outer join, so there is nothing to
        // update.
        if (std::any_of(values.begin(), values.end(), isNull))
            throw EngineMessages::ownError(
                QStringLiteral("Поле «%1» нельзя изменить: строка не связана ни с одной строкой таблицы «%2»")
                    .arg(fields, update.table));
        for (int i = 0; i < parentColumns.size(); ++i) {
            update.conditions << quoted(parentColumns[i]) + QStringLiteral(" = ?");
            update.conditionValues << values[i];
        }
        addOriginalValues(update, original);
        return;
    }
    throw EngineMessages::ownError(
        QStringLiteral("Поле «%1» нельзя изменить: в запросе нет внешнего ключа, связывающего таблицу «%2» с таблицей «%3»")
            .arg(fields, m_table, update.table));
}

void EngineRowWriter::addOriginalValues(TableUpdate& update, const RowValues& original) const
{
    for (size_t i : columnsOf(update.table)) {
        // The key is already compared by addOwnRowConditions().
        if (update.table == m_table && i == m_keyColumn)
            continue;
        // IS treats two nulls as equal, whereas "= NULL" is never true and would report a conflict
        // for every row holding a null.
        update.conditions << quoted(m_columns[i].baseColumn) + QStringLiteral(" IS ?");
        update.conditionValues << original[i];
    }
}

void EngineRowWriter::runUpdate(const TableUpdate& update) const
{
    QStringList assignments;
    for (const QString& column : update.setColumns)
        assignments << quoted(column) + QStringLiteral(" = ?");
    Statement statement(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(quoted(update.table), assignments.join(QStringLiteral(", ")),
                                       update.conditions.join(QStringLiteral(" AND "))));
    // Parameters are numbered in the order of the SQL text: with two assigned columns the SET
    // values take 1 and 2, and the conditions start at 3.
    int index = 0;
    for (const QVariant& value : update.setValues)
        statement.bind(++index, value);
    for (const QVariant& value : update.conditionValues)
        statement.bind(++index, value);
    int changed = 0;
    try {
        changed = statement.execute();
    } catch (const EEngineError& error) {
        if (isForeignKeyFailure(error))
            raiseMissingParent(update.table, update.setColumns, update.setValues, SQLITE_CONSTRAINT_FOREIGNKEY);
        throw;
    }
    if (changed == 0)
        throw EngineMessages::conflictError();
}

// SQLite does not say which foreign key failed, so each key is tested by looking up its parent
// row. The function never returns: it throws with the first parent table that lacks the row, or
// with an empty name if none is found.
void EngineRowWriter::raiseMissingParent(const QString& table, const QStringList& columns, const QVariantList& values,
                                         int code) const
{
    for (const EngineForeignKey& key : EngineSchema::foreignKeys(m_db, table)) {
        QVariantList keyValues;
        for (const QString& child : key.childColumns) {
            const qsizetype at = columns.indexOf(child);
            // A key with a null part cannot be violated, and one whose columns were not all
            // written cannot be looked up from these values; both are skipped by the size check
            // below.
            if (at < 0 || isNull(values[at]))
                break;
            keyValues << values[at];
        }
        if (keyValues.size() != key.childColumns.size())
            continue;
        const QStringList parentColumns =
            key.parentColumns.isEmpty() ? EngineSchema::primaryKey(m_db, key.parentTable) : key.parentColumns;
        if (parentColumns.size() != keyValues.size())
            continue;
        if (!EngineSchema::rowExists(m_db, key.parentTable, parentColumns, keyValues))
            throw EngineMessages::missingParentError(key.parentTable, code);
    }
    throw EngineMessages::missingParentError(QString(), code);
}
