/*
 * Wraps one prepared SQLite statement: compiles it, binds values, steps through rows and turns
 * columns into Qt values or RowStore cells. Callers bind first, then either call step() and read
 * each row before the next step, or use fetchAll() or execute(), which run to the end and reset.
 * Two flags steer step(): one marks a finished result, the other a first row fetched early by
 * describe(). SQLite's failures are thrown as EEngineError, built before the statement is reset.
 */
#include "SqliteStatement.h"

#include "BoundValue.h"
#include "EngineMessages.h"
#include "SqliteMessages.h"

#include <sqlite3.h>

namespace {

QString utf8Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The field type and size a declared column type stands for, e.g. "VARCHAR(255)" -> text of 255.
TFieldType fieldTypeOf(const QString& declaredType, int& size)
{
    // `size` first takes the number in brackets: "VARCHAR(255)" gives 255, "DECIMAL(10,2)" gives
    // 10 and a missing or unreadable number gives 0. It is cleared further down for types other
    // than sized text and the integer ones.
    size = 0;
    QString name = declaredType.trimmed().toUpper();
    const qsizetype open = name.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = name.indexOf(QLatin1Char(')'), open);
        size = name.mid(open + 1, close < 0 ? -1 : close - open - 1)
                   .section(QLatin1Char(','), 0, 0)
                   .trimmed()
                   .toInt();
        name = name.left(open).trimmed();
    }
    // Inner runs of spaces become one, so "DOUBLE   PRECISION" still matches the list.
    name = name.simplified();

    static const QStringList integer32 = {"INTEGER", "INT", "LONG"};
    static const QStringList text = {
        "VARCHAR",           "NVARCHAR",         "CHAR", "NCHAR", "CHARACTER",
        "VARYING CHARACTER", "NATIVE CHARACTER", "TEXT"};
    static const QStringList memo = {"MEMO", "CLOB", "NTEXT", "LONGTEXT"};
    static const QStringList real = {"REAL",    "FLOAT",  "DOUBLE", "DOUBLE PRECISION",
                                     "NUMERIC", "DECIMAL"};

    if (integer32.contains(name))
        return TFieldType::ftInteger;
    if (name == QLatin1String("SMALLINT") || name == QLatin1String("SHORT"))
        return TFieldType::ftSmallint;
    if (name == QLatin1String("TINYINT") || name == QLatin1String("BYTE"))
        return TFieldType::ftShortint;
    if (name == QLatin1String("BIGINT"))
        return TFieldType::ftLargeint;
    if (name == QLatin1String("COUNTER") || name == QLatin1String("AUTOINCREMENT"))
        return TFieldType::ftAutoInc;
    // A text type counts as a string field only with a size; plain "TEXT" or "VARCHAR" falls
    // through to the memo type.
    if (text.contains(name) && size > 0)
        return TFieldType::ftWideString;
    size = 0;
    if (text.contains(name) || memo.contains(name))
        return TFieldType::ftWideMemo;
    if (real.contains(name))
        return TFieldType::ftFloat;
    return TFieldType::ftUnknown;
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    // SQLite types each value and not just the column, so the type is asked per row. It is asked
    // before the value is taken, because the reading calls may convert the value and leave its
    // type undefined. NULL becomes an invalid QVariant.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        // The length comes from SQLite, so text holding a zero character is not cut short.
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                              sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant();
    }
}

} // namespace

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* stmt) const
{
    // The result can be ignored: it repeats the failure of the last step, and finalizing has
    // nothing else to report.
    sqlite3_finalize(stmt);
}

// Keeps `db` without owning it, so the connection must outlive the statement.
SqliteStatement::SqliteStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // No tail pointer is passed, so just the first statement of the text is compiled.
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteMessages::lastError(db, rc);
    // SQLite reports success but gives no statement for text that is empty or holds only spaces
    // and comments.
    if (!stmt)
        throw EngineMessages::ownError(QStringLiteral("Текст запроса пуст"));
    m_stmt.reset(stmt);
}

// `index` counts from 1; one outside the statement's range is answered by SQLite with an error,
// thrown below.
void SqliteStatement::bind(int index, const QVariant& value)
{
    sqlite3_stmt* stmt = m_stmt.get();
    int rc = SQLITE_OK;
    switch (kindOf(value)) {
    case BoundKind::null:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case BoundKind::integer:
        rc = sqlite3_bind_int64(stmt, index, integerOf(value));
        break;
    case BoundKind::real:
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case BoundKind::bytes: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `bytes` is gone at the
        // end of this block. The text case below does the same.
        rc = sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    case BoundKind::text: {
        const QString text = value.toString();
        // SQLite accepts such text, but leaves the result of expressions that work on it
        // undefined, so it is refused here.
        if (text.contains(QChar(0)))
            throw EngineMessages::nulCharacterError();
        const QByteArray utf8 = text.toUtf8();
        rc = sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
    if (rc != SQLITE_OK)
        throw SqliteMessages::lastError(m_db, rc);
}

void SqliteStatement::bind(const QString& name, const QVariant& value)
{
    // SQLite knows a parameter by its name with the sign in front. A name given without one is
    // tried again with a colon, so "Год" finds ":Год"; a name that already begins with a sign is
    // looked up just once.
    int index = sqlite3_bind_parameter_index(m_stmt.get(), name.toUtf8().constData());
    if (index == 0 && !name.isEmpty() && !QStringLiteral(":@$?").contains(name.front()))
        index = sqlite3_bind_parameter_index(m_stmt.get(),
                                             (QLatin1Char(':') + name).toUtf8().constData());
    if (index == 0)
        throw EngineMessages::ownError(
            QStringLiteral("Параметр «%1» не найден в запросе").arg(name));
    bind(index, value);
}

int SqliteStatement::parameterCount() const
{
    // This is the largest parameter index: a lone "?5" gives 5, and ":a" used twice counts once.
    return sqlite3_bind_parameter_count(m_stmt.get());
}

std::vector<ColumnInfo> SqliteStatement::columns() const
{
    sqlite3_stmt* stmt = m_stmt.get();
    const int count = sqlite3_column_count(stmt);
    std::vector<ColumnInfo> result(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ColumnInfo& column = result[size_t(i)];
        column.name = utf8Text(sqlite3_column_name(stmt, i));
        column.declaredType = utf8Text(sqlite3_column_decltype(stmt, i));
        column.type = fieldTypeOf(column.declaredType, column.size);

        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        // An expression such as "count(*)" comes from no table column; it keeps just its name and
        // type and is not marked updatable.
        if (!table || !origin)
            continue;
        column.baseTable = QString::fromUtf8(table);
        column.baseColumn = QString::fromUtf8(origin);
        column.updatable = true;

        int primaryKey = 0;
        int autoIncrement = 0;
        // The database's name is passed too, so a table of the same name in an attached database
        // is not mistaken for this one. If the lookup fails, the key flags keep their defaults.
        if (sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(stmt, i), table,
                                          origin, nullptr, nullptr, nullptr, &primaryKey,
                                          &autoIncrement)
            == SQLITE_OK) {
            column.primaryKey = primaryKey != 0;
            column.autoIncrement = autoIncrement != 0;
        }
        // The declared type says just "INTEGER" here; the AUTOINCREMENT keyword is known from the
        // metadata alone.
        if (column.autoIncrement && column.type == TFieldType::ftInteger)
            column.type = TFieldType::ftAutoInc;
    }
    return result;
}

// Runs the first step before reading the columns, since a step may make SQLite compile the
// statement again after a schema change. The row is held for the next step() and not lost. It
// belongs before the first step: in the middle of a result it would move one row on.
std::vector<ColumnInfo> SqliteStatement::describe()
{
    m_firstStepHasRow = step();
    m_firstStepHeld = true;
    return columns();
}

bool SqliteStatement::step()
{
    if (m_firstStepHeld) {
        m_firstStepHeld = false;
        return m_firstStepHasRow;
    }
    // Without this check another sqlite3_step() after the end would start the query over from its
    // first row.
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE) {
        // The error is taken before reset(), which calls SQLite again. reset() also clears m_done,
        // so after the exception the statement can be run anew.
        EEngineError error = SqliteMessages::lastError(m_db, rc);
        reset();
        throw error;
    }
    return false;
}

RowValues SqliteStatement::row() const
{
    RowValues values;
    readRow(values);
    return values;
}

void SqliteStatement::readRow(RowValues& values) const
{
    sqlite3_stmt* stmt = m_stmt.get();
    const int count = sqlite3_column_count(stmt);
    // A vector passed again for the next row is reused, with its old values overwritten.
    values.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = columnValue(stmt, i);
}

// Integers and text go straight into the store without a QVariant in between; reals and blobs take
// the common way through columnValue().
void SqliteStatement::appendRowTo(RowStore& rows) const
{
    sqlite3_stmt* stmt = m_stmt.get();
    const size_t row = rows.appendEmpty();
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            break; // the new row's cells are empty
        case SQLITE_INTEGER:
            rows.setInteger(row, size_t(i), sqlite3_column_int64(stmt, i));
            break;
        case SQLITE_TEXT:
            rows.setText(row, size_t(i),
                         reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                         size_t(sqlite3_column_bytes(stmt, i)));
            break;
        default:
            rows.setValue(row, size_t(i), columnValue(stmt, i));
            break;
        }
    }
}

// Bound values survive sqlite3_reset(), so a statement run again needs new values just for the
// parameters that change.
void SqliteStatement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt.get());
    m_done = false;
    m_firstStepHeld = false;
}

std::vector<RowValues> SqliteStatement::fetchAll()
{
    std::vector<RowValues> rows;
    while (step())
        rows.push_back(row());
    // An unfinished or unreset statement can hold its read lock on the file; resetting releases it
    // and readies the statement for its next run.
    reset();
    return rows;
}

int SqliteStatement::execute()
{
    sqlite3_stmt* stmt = m_stmt.get();
    int rc;
    // Rows that the statement returns are passed over, yet it must be stepped to the end to finish
    // its work.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        EEngineError error = SqliteMessages::lastError(m_db, rc);
        sqlite3_reset(stmt);
        throw error;
    }
    // Counts rows changed directly, not by triggers or foreign key actions. It has meaning after
    // INSERT, UPDATE or DELETE; other statements leave the count of the last such one in place.
    const int changed = sqlite3_changes(m_db);
    sqlite3_reset(stmt);
    return changed;
}
