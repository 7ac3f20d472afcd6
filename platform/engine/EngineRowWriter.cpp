/*
 * Writes one row of a query result back to the tables it came from. An edit is split by base
 * table, and each UPDATE or DELETE is conditioned on the values first read, so a row changed
 * meanwhile matches nothing and becomes a conflict. Each write clears the previous one's state,
 * builds its conditions and hands the work to run, which picks how it is committed. Returned
 * values are kept, so readBack queries only for tables that returned none. A commit whose outcome
 * stays unknown is kept as an unsettled write.
 */
#include "EngineRowWriter.h"

#include "Engine.h"
#include "EngineMessages.h"
#include "SqlName.h"

#include <algorithm>

using SqlName::quoted;

namespace {

// Keeps a write to two tables whole: begun at once for writing, rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Engine& engine) : m_engine(engine)
    {
        m_engine.begin();
        m_open = true;
    }
    // Runs while an exception unwinds too, which is how a failed second statement undoes the
    // first. rollBack must not throw here, as that would end the program.
    ~WriteTransaction()
    {
        if (m_open)
            m_engine.rollBack();
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit()
    {
        // The flag drops only once commit has returned, so a commit that throws is still followed
        // by a rollback.
        m_engine.commit();
        m_open = false;
    }

private:
    Engine& m_engine;
    bool m_open = false;
};

bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

bool sameName(const QString& a, const QString& b)
{
    return ResultTables::sameName(a, b);
}

// A foreign key refused the write.
bool isForeignKeyFailure(const EEngineError& error)
{
    return error.kind() == EEngineError::Kind::foreignKey;
}

} // namespace

// Without a key among the result's columns no row could be addressed, so construction fails.
// `texts` may be null; RETURNING texts are then built anew each time.
EngineRowWriter::EngineRowWriter(Engine& engine, const std::vector<ColumnInfo>& columns,
                                 const std::vector<JoinLink>& links, RowWriterTexts* texts)
    : m_engine(engine), m_columns(columns), m_texts(texts), m_tables(columns, links)
{
    if (!m_tables.hasOwnTable())
        throw EngineMessages::ownError(
            QStringLiteral("Результат запроса не содержит ключа таблицы, строку нельзя сохранить"));
    m_table = m_tables.ownTable();
    // An index into the result's columns, not a position within the table.
    m_keyColumn = m_tables.keyColumn();
}

// Groups the differing columns by base table. Two changed columns of the own table and one of a
// joined table give two entries, with two assignments and one. The caller adds the conditions.
std::vector<EngineRowWriter::TableUpdate> EngineRowWriter::changedTables(const RowValues& original,
                                                                         const RowValues& current,
                                                                         bool withOwn) const
{
    std::vector<TableUpdate> updates;
    for (size_t i = 0; i < m_columns.size() && i < current.size(); ++i) {
        const ColumnInfo& column = m_columns[i];
        const bool own = sameName(column.baseTable, m_table);
        // A column missing from the end of `original` is compared as null.
        if (!column.updatable || (own && !withOwn)
            || sameValue(i < original.size() ? original[i] : QVariant(), current[i]))
            continue;
        auto target = std::find_if(updates.begin(), updates.end(), [&](const TableUpdate& update) {
            return sameName(update.table, column.baseTable);
        });
        // The order also matters for the kept answers: the own update returns joined values as
        // they stood before the joined updates, whose answers then overwrite them.
        if (target == updates.end()) // the row's own table is written first
            target = updates.insert(own ? updates.begin() : updates.end(),
                                    TableUpdate{column.baseTable, {}, {}, {}, {}, {}, {}});
        // The result may show one base column twice; the first changed occurrence wins, as SQL
        // takes one assignment per column.
        if (target->setColumns.contains(column.baseColumn))
            continue;
        target->setColumns << column.baseColumn;
        target->setValues << current[i];
    }
    return updates;
}

// Inserts the own row, then updates the joined rows it refers to, and returns the key the engine
// assigned.
qint64 EngineRowWriter::insert(const RowValues& original, const RowValues& current)
{
    forgetWrite();
    QStringList names;
    QVariantList written;
    // Nulls are left out of the column list, so the table's defaults apply to them.
    for (size_t i : m_tables.columnsOf(m_table)) {
        if (i < current.size() && !isNull(current[i])) {
            names << m_columns[i].baseColumn;
            written << current[i];
        }
    }
    // A joined column typed into the new row goes to the row it refers to; checked before
    // anything is written, so a row that refers to none is refused whole.
    std::vector<TableUpdate> joined = changedTables(original, current, false);
    for (TableUpdate& update : joined)
        addJoinedRowConditions(update, original, current);

    // The engine hands back the key it assigned, and the row as stored.
    const WriteReturning stored = returning(m_table);
    const QString handedBack = quoted(m_table) + QLatin1Char('.')
                               + quoted(m_columns[m_keyColumn].baseColumn) + QStringLiteral(", ")
                               + stored.expressions;
    QString sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2")
                      .arg(quoted(m_table), handedBack);
    if (!names.isEmpty()) {
        QStringList quotedNames;
        for (const QString& name : names)
            quotedNames << quoted(name);
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(quoted(m_table), quotedNames.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                       handedBack);
    }
    qint64 key = 0;
    auto write = [&] {
        const std::unique_ptr<EngineStatement> statement = m_engine.prepare(sql);
        for (int i = 0; i < written.size(); ++i)
            statement->bind(i + 1, written[i]);
        std::vector<RowValues> returned;
        try {
            returned = statement->fetchAll();
        } catch (const EEngineError& error) {
            if (isForeignKeyFailure(error))
                throw m_engine.missingParentError(error, m_table, names, written);
            throw;
        }
        if (returned.empty() || returned.front().empty())
            throw EngineMessages::ownError(
                QStringLiteral("Ядро базы данных не вернуло ключ новой строки"));
        key = returned.front().front().toLongLong();
        // An answer of (7, x, y) gives key 7 and leaves (x, y), which line up with stored.columns.
        keepReturned(stored, RowValues(returned.front().begin() + 1, returned.front().end()));
        m_changes.push_back(StoredRowChange{m_table, m_columns[m_keyColumn].baseColumn, key, names,
                                            written, false});
        for (const TableUpdate& update : joined)
            runUpdate(update);
    };
    // No lost check is passed: it finds a row by key, and a lost INSERT answer brought none. Where
    // a commit can be lost, the insert runs in a transaction instead, so the key arrives before
    // the commit.
    run(!joined.empty(), write, [&] {
        RowValues row = current;
        row[m_keyColumn] = key;
        return row;
    });
    return key;
}

// If nothing differs, no statement runs, so a change made meanwhile by another user goes
// unreported.
void EngineRowWriter::update(const RowValues& original, const RowValues& current)
{
    forgetWrite();
    std::vector<TableUpdate> updates = changedTables(original, current, true);
    if (updates.empty())
        return;
    for (TableUpdate& update : updates) {
        if (sameName(update.table, m_table))
            addOwnRowConditions(update, original);
        else
            addJoinedRowConditions(update, original, current);
    }
    // The lost check is used only for a single statement, so updates.front() is then the whole
    // write.
    run(
        updates.size() > 1,
        [&] {
            for (const TableUpdate& update : updates)
                runUpdate(update);
        },
        [&] { return current; }, [&] { return lostCheck(updates.front(), false); });
}

void EngineRowWriter::remove(const RowValues& original, const std::vector<RowReference>& references)
{
    forgetWrite();
    TableUpdate row{m_table, {}, {}, {}, {}, {}, {}};
    addOwnRowConditions(row, original);
    auto work = [&] {
        QStringList referring;
        for (const RowReference& reference : references) {
            // No row refers to a null value under `=`, and a table already found needs no second
            // probe through another of its columns.
            if (isNull(reference.value) || referring.contains(reference.table))
                continue;
            const std::unique_ptr<EngineStatement> probe =
                m_engine.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                                     .arg(quoted(reference.table), quoted(reference.column)));
            probe->bind(1, reference.value);
            if (!probe->fetchAll().empty())
                referring << reference.table;
        }
        if (!referring.isEmpty())
            throw EngineMessages::referencedRowError(referring);

        const std::unique_ptr<EngineStatement> statement = m_engine.prepare(
            QStringLiteral("DELETE FROM %1 WHERE %2")
                .arg(quoted(m_table), row.conditions.join(QStringLiteral(" AND "))));
        for (int i = 0; i < row.conditionValues.size(); ++i)
            statement->bind(i + 1, row.conditionValues[i]);
        int changed = 0;
        try {
            changed = statement->execute();
        } catch (const EEngineError& error) {
            // A reference absent from `references` can still make the engine refuse the delete;
            // the engine then supplies the message.
            if (isForeignKeyFailure(error))
                throw m_engine.referencedRowError(error, m_table);
            throw;
        }
        if (changed == 0)
            throw EngineMessages::conflictError();
    };
    // The check and the delete see the same file: no referring row can arrive in between.
    run(
        !references.empty(), work, [&] { return original; }, [&] { return lostCheck(row, true); });
}

// Chooses how the work is committed. Inside the caller's transaction, or for a lone statement
// whose commit cannot be lost, it just runs. A lone statement with a lost check carries its own
// commit. The rest, such as an update of two tables, gets a transaction here.
void EngineRowWriter::run(bool together, const std::function<void()>& work,
                          const std::function<RowValues()>& written,
                          const std::function<LostWrite()>& lostCheck)
{
    m_unsettled.reset();
    if (m_engine.inTransaction() || (!together && !m_engine.commitCanBeLost())) {
        work();
        return;
    }
    if (!together && lostCheck) {
        runCommittingTogether(work, written, lostCheck);
        return;
    }
    WriteTransaction transaction(m_engine);
    work();
    try {
        transaction.commit();
    } catch (const EEngineError& error) {
        // After other failures there is nothing to settle, so m_unsettled stays empty.
        if (error.kind() == EEngineError::Kind::commitInDoubt)
            keepUnsettled(written, std::nullopt);
        throw;
    }
}

// `work` must send a single statement, because the next one after the begin carries the commit. A
// normal return means the write is stored, even if its answer was lost.
void EngineRowWriter::runCommittingTogether(const std::function<void()>& work,
                                            const std::function<RowValues()>& written,
                                            const std::function<LostWrite()>& lostCheck)
{
    // Declared outside the try blocks so that the outer handler can still keep the check if
    // running it leaves the outcome in doubt.
    std::optional<LostWrite> lost;
    m_engine.beginCommittingWithNextStatement();
    try {
        try {
            work();
            m_engine.commit();
        } catch (const EEngineError& error) {
            // A lost transaction that has a number can be asked about by it later, so the row is
            // not checked now.
            if (error.kind() != EEngineError::Kind::commitInDoubt
                || !m_engine.lostTransaction().isEmpty())
                throw;
            // Not even the transaction's number came back: the row tells what became of it.
            lost = lostCheck();
            lost->session = m_engine.lostSession();
            // A true result ends as a success. A false one becomes a connectionLost error, which
            // the outer handler passes on without keeping an unsettled write.
            if (!m_engine.stored(*lost))
                throw EngineMessages::lostWriteNotStoredError();
        }
    } catch (const EEngineError& error) {
        // A statement that failed took its transaction with it, on the server or here.
        m_engine.rollBack();
        if (error.kind() == EEngineError::Kind::commitInDoubt)
            keepUnsettled(written, std::move(lost));
        throw;
    }
}

// Keeps what `committed` needs later: the lost check if there is one, otherwise the transaction's
// number, along with the row and its changes.
void EngineRowWriter::keepUnsettled(const std::function<RowValues()>& written,
                                    std::optional<LostWrite> lost)
{
    RowValues stored = written();
    // Returned values replace the typed ones, since the stored row may differ, for example by a
    // default.
    for (size_t i = 0; i < m_returned.size() && i < stored.size(); ++i)
        if (m_isReturned[i])
            stored[i] = m_returned[i];
    m_unsettled = UnsettledWrite{lost ? QString() : m_engine.lostTransaction(), std::move(lost),
                                 std::move(stored), m_changes};
}

bool EngineRowWriter::committed(Engine& engine, const UnsettledWrite& write)
{
    return write.lost ? engine.stored(*write.lost) : engine.committed(write.transaction);
}

// Finds the row by key alone and asks whether it holds the new values and whether it still holds
// the old ones. For name A changed to B on key 5, it selects "name is B" and "id = 5 and name is
// A" where id = 5. A delete has no new values, so its first answer is FALSE.
LostWrite EngineRowWriter::lostCheck(const TableUpdate& update, bool removes)
{
    QStringList written;
    for (const QString& column : update.setColumns)
        written << quoted(column) + QStringLiteral(" IS NOT DISTINCT FROM ?");
    LostWrite check;
    check.check = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                      .arg(written.isEmpty() ? QStringLiteral("FALSE")
                                             : written.join(QStringLiteral(" AND ")),
                           update.conditions.join(QStringLiteral(" AND ")), quoted(update.table),
                           quoted(update.keyColumn));
    // Bound in the order of the placeholders: new values, conditions, then the key.
    check.checkValues = update.setValues + update.conditionValues;
    check.checkValues << update.key;
    check.removes = removes;
    return check;
}

// The own row is settled first because its link columns, as stored, select the joined rows read
// after it.
void EngineRowWriter::readBack(RowValues& row) const
{
    if (!copyReturned(m_table, row))
        readRow(m_table, m_columns[m_keyColumn].baseColumn, row[m_keyColumn], row);
    for (const ResultTables::Link& link : m_tables.links())
        if (!copyReturned(link.joinedTable, row))
            readRow(link.joinedTable, link.joinedColumn, row[link.ownResultColumn], row);
}

bool EngineRowWriter::copyReturned(const QString& table, RowValues& row) const
{
    if (!std::any_of(m_returnedTables.cbegin(), m_returnedTables.cend(),
                     [&](const QString& returned) { return sameName(returned, table); }))
        return false;
    for (size_t i = 0; i < m_returned.size() && i < row.size(); ++i)
        if (m_isReturned[i] && sameName(m_columns[i].baseTable, table))
            row[i] = m_returned[i];
    return true;
}

// m_isReturned runs parallel to the result's columns and tells a returned null from a value that
// never came back.
void EngineRowWriter::forgetWrite()
{
    m_changes.clear();
    m_returned.assign(m_columns.size(), QVariant());
    m_isReturned.assign(m_columns.size(), false);
    m_returnedTables.clear();
}

// The cache is keyed by table name alone, so one RowWriterTexts may serve only writers over the
// same columns and links.
WriteReturning EngineRowWriter::returning(const QString& table) const
{
    if (!m_texts)
        return makeReturning(table);
    if (const auto kept = m_texts->m_returning.constFind(table);
        kept != m_texts->m_returning.cend())
        return *kept;
    return *m_texts->m_returning.insert(table, makeReturning(table));
}

// Keeps expressions and columns in step: the value at position n belongs to result column
// columns[n]. A write to the own table also brings back the linked rows, which saves reading them
// afterwards.
WriteReturning EngineRowWriter::makeReturning(const QString& table) const
{
    WriteReturning result;
    QStringList expressions;
    for (size_t i : m_tables.columnsOf(table)) {
        expressions << quoted(table) + QLatin1Char('.') + quoted(m_columns[i].baseColumn);
        result.columns.push_back(i);
    }
    result.tables << table;
    if (sameName(table, m_table)) {
        // Each joined row as the written row refers to it, by the same comparison as the join.
        for (const ResultTables::Link& link : m_tables.links()) {
            const QString joined = quoted(link.joinedTable);
            const QString reference = quoted(m_table) + QLatin1Char('.')
                                      + quoted(m_columns[link.ownResultColumn].baseColumn);
            for (size_t i : m_tables.columnsOf(link.joinedTable)) {
                // A reference to no row makes the subquery null, as a left join would; LIMIT 1
                // keeps it to one value.
                expressions << QStringLiteral("(SELECT %1.%2 FROM %1 WHERE %1.%3 = %4 LIMIT 1)")
                                   .arg(joined, quoted(m_columns[i].baseColumn),
                                        quoted(link.joinedColumn), reference);
                result.columns.push_back(i);
            }
            result.tables << link.joinedTable;
        }
    }
    result.expressions = expressions.join(QStringLiteral(", "));
    return result;
}

// Later answers overwrite earlier ones, so calls must follow the order of the statements.
void EngineRowWriter::keepReturned(const WriteReturning& returning, const RowValues& values)
{
    for (size_t at = 0; at < returning.columns.size() && at < values.size(); ++at) {
        const ColumnInfo& source = m_columns[returning.columns[at]];
        for (size_t i = 0; i < m_columns.size(); ++i) // every result column showing that column
            if (sameName(m_columns[i].baseTable, source.baseTable)
                && sameName(m_columns[i].baseColumn, source.baseColumn)) {
                m_returned[i] = values[at];
                m_isReturned[i] = true;
            }
    }
    m_returnedTables += returning.tables;
}

// Fills the joined columns for the link value now in `row` and returns the indexes it read.
// Several links may start from one column, so the loop goes on after a match.
std::vector<size_t> EngineRowWriter::readLinked(size_t linkColumn, RowValues& row) const
{
    std::vector<size_t> read;
    for (const ResultTables::Link& link : m_tables.links()) {
        if (link.ownResultColumn != linkColumn)
            continue;
        readRow(link.joinedTable, link.joinedColumn, row[linkColumn], row);
        const std::vector<size_t> columns = m_tables.columnsOf(link.joinedTable);
        read.insert(read.end(), columns.begin(), columns.end());
    }
    return read;
}

// Queries even for tables the last write returned, unlike readBack. False means the own row was
// not found and `row` is unchanged; otherwise the links follow the references just read.
bool EngineRowWriter::readStored(RowValues& row) const
{
    if (!readRow(m_table, m_columns[m_keyColumn].baseColumn, row[m_keyColumn], row))
        return false;
    for (const ResultTables::Link& link : m_tables.links())
        readRow(link.joinedTable, link.joinedColumn, row[link.ownResultColumn], row);
    return true;
}

// A missing joined row, or a null `value` for one, blanks that table's columns and still returns
// true; only the own table can give false.
bool EngineRowWriter::readRow(const QString& table, const QString& column, const QVariant& value,
                              RowValues& row) const
{
    const std::vector<size_t> columns = m_tables.columnsOf(table);
    if (columns.empty())
        return true;
    const bool own = sameName(table, m_table);
    std::vector<RowValues> found;
    if (!isNull(value)) {
        QStringList names;
        for (size_t i : columns)
            names << quoted(m_columns[i].baseColumn);
        const std::unique_ptr<EngineStatement> statement = m_engine.prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                .arg(names.join(QStringLiteral(", ")), quoted(table), quoted(column)));
        statement->bind(1, value);
        found = statement->fetchAll();
    }
    if (found.empty() && own)
        return false; // the own row is gone: what was read stays
    for (size_t at = 0; at < columns.size(); ++at) {
        const QVariant stored = found.empty() ? QVariant() : found.front()[at];
        for (size_t i = 0; i < m_columns.size();
             ++i) // every result column showing that base column
            if (sameName(m_columns[i].baseTable, table)
                && sameName(m_columns[i].baseColumn, m_columns[columns[at]].baseColumn))
                row[i] = stored;
    }
    return true;
}

// Uses the key the row was read with, so the stored row is found even if the key itself was
// edited.
void EngineRowWriter::addOwnRowConditions(TableUpdate& update, const RowValues& original) const
{
    const QVariant& key = original[m_keyColumn];
    if (isNull(key))
        throw EngineMessages::ownError(QStringLiteral("У строки нет ключа, её нельзя сохранить"));
    update.conditions << quoted(m_columns[m_keyColumn].baseColumn) + QStringLiteral(" = ?");
    update.conditionValues << key;
    update.keyColumn = m_columns[m_keyColumn].baseColumn;
    update.key = key;
    // keyColumn must be set by now, as it is the column addOriginalValues leaves out.
    addOriginalValues(update, original);
}

// Follows the link value of the edited row: if the reference changed from 3 to 8 in the same edit,
// the update goes to row 8. With no link, or a null one, there is no row to write.
void EngineRowWriter::addJoinedRowConditions(TableUpdate& update, const RowValues& original,
                                             const RowValues& current) const
{
    const QString fields = update.setColumns.join(QStringLiteral(", "));
    const ResultTables::Link* link = m_tables.linkTo(update.table);
    if (!link)
        throw EngineMessages::ownError(
            QStringLiteral(
                "Поле «%1» нельзя изменить: запрос не связывает таблицу «%2» с таблицей «%3»")
                .arg(fields, m_table, update.table));
    const QVariant& value = current[link->ownResultColumn];
    if (isNull(value))
        throw EngineMessages::ownError(
            QStringLiteral(
                "Поле «%1» нельзя изменить: строка не связана ни с одной строкой таблицы «%2»")
                .arg(fields, update.table));
    update.conditions << quoted(link->joinedColumn) + QStringLiteral(" = ?");
    update.conditionValues << value;
    update.keyColumn = link->joinedColumn;
    update.key = value;
    addOriginalValues(update, original);
}

// Unedited columns are compared too, so a change to any of them since the read is a conflict. IS
// NOT DISTINCT FROM matches null with null; under `=` a row holding a null would never match.
void EngineRowWriter::addOriginalValues(TableUpdate& update, const RowValues& original) const
{
    for (size_t i : m_tables.columnsOf(update.table)) {
        if (sameName(m_columns[i].baseColumn, update.keyColumn))
            continue;
        update.conditions << quoted(m_columns[i].baseColumn)
                                 + QStringLiteral(" IS NOT DISTINCT FROM ?");
        update.conditionValues << (i < original.size() ? original[i] : QVariant());
    }
}

// Changing name from A to B on key 5 gives SET name = ? WHERE id = ? AND name IS NOT DISTINCT FROM
// ?, bound to B, 5, A.
void EngineRowWriter::runUpdate(const TableUpdate& update)
{
    QStringList assignments;
    for (const QString& column : update.setColumns)
        assignments << quoted(column) + QStringLiteral(" = ?");
    const WriteReturning stored = returning(update.table);
    const std::unique_ptr<EngineStatement> statement = m_engine.prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
            .arg(quoted(update.table), assignments.join(QStringLiteral(", ")),
                 update.conditions.join(QStringLiteral(" AND ")), stored.expressions));
    int index = 0;
    for (const QVariant& value : update.setValues)
        statement->bind(++index, value);
    for (const QVariant& value : update.conditionValues)
        statement->bind(++index, value);
    // Told before the answer comes: a write whose answer is lost may still prove stored.
    m_changes.push_back({update.table, update.keyColumn, update.key, update.setColumns,
                         update.setValues, !sameName(update.table, m_table)});
    std::vector<RowValues> changed;
    try {
        changed = statement->fetchAll();
    } catch (const EEngineError& error) {
        if (isForeignKeyFailure(error))
            throw m_engine.missingParentError(error, update.table, update.setColumns,
                                              update.setValues);
        throw;
    }
    // An updated row comes back through RETURNING, so an empty answer means none met the
    // conditions. In a transaction opened by run, this throw also undoes the earlier updates.
    if (changed.empty())
        throw EngineMessages::conflictError();
    keepReturned(stored, changed.front());
}
