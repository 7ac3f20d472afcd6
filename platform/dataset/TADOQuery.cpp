/*
 * Reads a query's result through its connection and writes single rows back, including columns of
 * joined tables. Opening runs the statement once and moves all rows into a compact store. A write
 * goes through an EngineRowWriter, is read back, and is then announced to the connection's other
 * queries and to this one. Two kinds of state outlive a single write: writes whose outcome is
 * unknown because the answer was lost, settled when the user tries again, and joined values saved
 * elsewhere that this result does not show yet, used as the baseline when such a column is saved.
 */
#include "TADOQuery.h"

#include "EngineError.h"
#include "Exception.h"
#include "TADOConnection.h"
#include "TField.h"

#include <QRegularExpression>
#include <utility>

namespace {

// The values of the result's own columns, without the lookup and calculated slots.
RowValues columnValues(const RowValues& row, size_t columnCount)
{
    // A row of 7 slots with 5 columns gives its first 5; a shorter row is filled up with nulls.
    RowValues values(row.begin(),
                     row.begin() + static_cast<std::ptrdiff_t>(std::min(columnCount, row.size())));
    values.resize(columnCount);
    return values;
}

} // namespace

TADOQuery::TADOQuery()
{
    // Rows read by the old text must not stay open under a new one.
    SQL.OnChange = [this] { close(); };
}

TADOQuery::~TADOQuery()
{
    if (Connection)
        Connection->detach(this);
}

void TADOQuery::setParameter(const QString& name, const QVariant& value)
{
    m_parameters.insert(name, value);
}

void TADOQuery::refreshWithoutWaiting()
{
    if (!Connection) {
        refresh();
        return;
    }
    BusyWait::Off noWait(Connection->busyWait());
    refresh();
}

bool TADOQuery::openCursor(HeldResult& result)
{
    if (!Connection)
        throw EDatabaseError(
            QStringLiteral("%1: Missing Connection or ConnectionString").arg(name()));
    Connection->attach(this);
    // A lookup dataset opened here may reopen this one (a master moving to its first row); this
    // opening then stops before its statement has cost anything. The lookups open before this
    // statement runs, so that it runs once and its columns come with its rows.
    if (!openLookups())
        return false;
    // Taken after the lookups have opened. If running the statement or binding the fields leads to
    // another opening of this query, the numbers differ and this older result is dropped.
    const unsigned generation = openGeneration();
    const QString text = SQL.text();
    const std::unique_ptr<EngineStatement> statement = Connection->prepare(text);
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        static const QRegularExpression nameEnd(QStringLiteral("[^\\w]|$"));
        const QString marker = QLatin1Char(':') + it.key();
        const qsizetype at = text.indexOf(marker);
        // The character after the marker must end the name, so a parameter `id` is not bound at
        // `:id2`. A parameter that the text does not mention is skipped.
        if (at >= 0 && text.indexOf(nameEnd, at + marker.size()) == at + marker.size())
            statement->bind(marker, it.value());
    }
    const bool any = statement->step();
    std::vector<ColumnInfo> described = statement->columns();
    bindFields(described);
    m_writerTexts.clear();
    if (generation != openGeneration())
        return false;
    // Each row goes straight into the compact rows, room left for the lookup and calculated
    // values, so that no copy of the whole result is ever held as variants.
    RowStore rows(rowWidth());
    // The first row was already fetched by the step that made the columns known, so it is appended
    // before stepping on.
    if (any) {
        statement->appendRowTo(rows);
        while (statement->step())
            statement->appendRowTo(rows);
    }
    statement->reset();
    // From here on nothing is read any more, so a statement that fails midway leaves `result`
    // untouched. The text is kept for links(), which parses it when first asked and must see the
    // text that was run.
    m_openedText = text;
    m_links.reset();
    m_savedJoined.clear();
    result.columns = std::move(described);
    result.rows = std::move(rows);
    return true;
}

const std::vector<JoinLink>& TADOQuery::links() const
{
    if (!m_links)
        m_links = JoinLinks::parse(m_openedText);
    return *m_links;
}

void TADOQuery::closeCursor()
{
    m_savedJoined.clear();
    m_deleteInDoubt.reset();
}

void TADOQuery::writeInsert(const RowValues& original, RowValues& row)
{
    writeRow(original, row, true);
}

void TADOQuery::writeUpdate(const RowValues& original, RowValues& row)
{
    writeRow(original, row, false);
}

// Saves in one of three ways. If an earlier try of this edit turned out to be stored, the row is
// updated from that state, even when it is new: an insert that got key 7 but lost its answer is
// continued as an update of row 7, not inserted twice. Otherwise a new row is inserted and an
// existing one updated.
void TADOQuery::writeRow(const RowValues& original, RowValues& row, bool isNew)
{
    const std::vector<ColumnInfo>& described = columns();
    EngineRowWriter writer = Connection->rowWriter(described, links(), &m_writerTexts);
    settleLostSave();
    const size_t key = writer.tables().keyColumn();
    RowValues current = columnValues(row, described.size());
    try {
        if (m_storedUnposted) {
            current[key] = m_storedUnposted->stored[key];
            writer.update(m_storedUnposted->stored, current);
        } else if (isNew) {
            current[key] = writer.insert(
                latestSaved(writer.tables(), columnValues(original, described.size()), current),
                current);
        } else {
            writer.update(
                latestSaved(writer.tables(), columnValues(original, described.size()), current),
                current);
        }
    } catch (const EEngineError&) {
        // The engine may have stored the row although the call failed. What was sent is kept, so
        // that the next try can ask before writing again.
        if (writer.unsettled())
            m_inDoubt = writer.unsettled();
        throw;
    }
    row[key] = current[key];
    // Cleared before the announcements, so that a later edit does not start from this one's state;
    // its changes have not been told to anyone yet and go out with the new ones.
    const std::optional<UnsettledWrite> earlier = std::exchange(m_storedUnposted, std::nullopt);
    afterWrite(writer, row, earlier ? earlier->changes : std::vector<StoredRowChange>());
}

void TADOQuery::settleLostSave()
{
    if (!m_inDoubt)
        return;
    // If this question itself fails, m_inDoubt is still set and the next try asks again.
    if (EngineRowWriter::committed(*Connection->engine(), *m_inDoubt)) {
        std::vector<StoredRowChange> changes;
        // Changes add up over several lost answers: a first stored try that set A and a second
        // that set B must both be announced in the end.
        if (m_storedUnposted)
            changes = m_storedUnposted->changes;
        changes.insert(changes.end(), m_inDoubt->changes.begin(), m_inDoubt->changes.end());
        m_storedUnposted =
            UnsettledWrite{m_inDoubt->transaction, m_inDoubt->lost, m_inDoubt->stored, changes};
    }
    m_inDoubt.reset();
}

// Without the edit there is nothing to continue, and a leftover state would turn the next row's
// save into an update of this one.
void TADOQuery::editDropped()
{
    m_inDoubt.reset();
    m_storedUnposted.reset();
}

void TADOQuery::writeDelete(const RowValues& original)
{
    const std::vector<ColumnInfo>& described = columns();
    EngineRowWriter writer = Connection->rowWriter(described, links(), &m_writerTexts);
    const RowValues row = columnValues(original, described.size());
    // A repeated delete whose first try was stored after all ends here as done; removing the row
    // again would find it missing.
    if (deletedEarlier(row, writer.tables().keyColumn()))
        return;
    try {
        // The full row is passed for the references, because a lookup's target field may lie in a
        // slot beyond the result's own columns.
        writer.remove(row, referencesTo(original));
    } catch (const EEngineError&) {
        if (writer.unsettled())
            m_deleteInDoubt = writer.unsettled();
        throw;
    }
}

bool TADOQuery::readStoredRow(RowValues& row)
{
    const std::vector<ColumnInfo>& described = columns();
    EngineRowWriter writer = Connection->rowWriter(described, links(), &m_writerTexts);
    RowValues stored = columnValues(row, described.size());
    // A row that is gone leaves `row` untouched. Otherwise the column slots are replaced, and the
    // lookup and calculated slots behind them stay as they were.
    if (!writer.readStored(stored))
        return false;
    std::copy(stored.begin(), stored.end(), row.begin());
    forgetSaved(writer.tables(), row);
    // A save of the row whose answer was lost is part of what was just read.
    if (m_storedUnposted)
        m_storedUnposted->stored = stored;
    return true;
}

bool TADOQuery::deletedEarlier(const RowValues& row, size_t keyColumn)
{
    // The doubt concerns one key. A delete of another row drops it, so an old answer cannot pass
    // for that row.
    if (!m_deleteInDoubt || !sameValue(m_deleteInDoubt->stored[keyColumn], row[keyColumn])) {
        m_deleteInDoubt.reset();
        return false;
    }
    const bool deleted = EngineRowWriter::committed(*Connection->engine(), *m_deleteInDoubt);
    m_deleteInDoubt.reset();
    return deleted;
}

// Reads the row back, then tells the other queries, then this one, where other rows may show the
// same joined row. The earlier changes come first, so that a newer value of the same column wins.
void TADOQuery::afterWrite(EngineRowWriter& writer, RowValues& row,
                           const std::vector<StoredRowChange>& earlier)
{
    // The save is done: a failed read-back only leaves the row as written.
    try {
        RowValues stored = columnValues(row, columns().size());
        writer.readBack(stored);
        std::copy(stored.begin(), stored.end(), row.begin());
        forgetSaved(writer.tables(), row);
    } catch (const Exception&) {}
    std::vector<StoredRowChange> changes = earlier;
    changes.insert(changes.end(), writer.changes().begin(), writer.changes().end());
    Connection->announce(changes, this);
    storedRowsChanged(changes, true);
}

void TADOQuery::dataFieldWritten(const TField* field, RowValues& row, RowValues& original)
{
    if (!Connection || field->columnIndex() < 0)
        return;
    // Applies when the written field is the own table's link to a joined row, such as a customer
    // number in an order.
    const std::vector<ColumnInfo>& described = columns();
    const ResultTables tables(described, links());
    if (!tables.hasOwnTable() || !tables.isLinkColumn(size_t(field->columnIndex())))
        return;
    // The row now refers to another joined row: its columns are read from that row, and what
    // is read there is what a later save of them is checked against.
    RowValues fresh = columnValues(row, described.size());
    const std::vector<size_t> read =
        Connection->rowWriter(described, links()).readLinked(size_t(field->columnIndex()), fresh);
    for (size_t column : read) {
        // Say the number changes from 3 to 5 and the joined name from Ann to Bob. An untouched
        // name becomes Bob; a typed Eve stays, but its original becomes Bob, so that saving it is
        // checked against customer 5 and not customer 3.
        if (sameValue(row[column], original[column])) // not typed by the user
            row[column] = fresh[column];
        original[column] = fresh[column];
    }
    forgetSaved(tables, row);
}

// Matches each change to this result in one of two ways: by the own key when the own table
// changed, or by the link column when a joined table did. Changes to other tables, or to columns
// not in the result, are passed over.
void TADOQuery::storedRowsChanged(const std::vector<StoredRowChange>& changes, bool ownSave)
{
    if (!active() || columns().empty())
        return;
    const std::vector<ColumnInfo>& described = columns();
    const ResultTables tables(described, links());
    if (!tables.hasOwnTable())
        return;
    for (const StoredRowChange& change : changes) {
        size_t matchColumn = 0;
        bool shownAtOnce = true;
        if (ResultTables::sameName(change.table, tables.ownTable())) {
            // After an own save the row itself is already up to date; only other rows joined to
            // the same data still need the change.
            if (ownSave
                || !ResultTables::sameName(change.keyColumn,
                                           described[tables.keyColumn()].baseColumn))
                continue;
            matchColumn = tables.keyColumn();
        } else if (const ResultTables::Link* link = tables.linkTo(change.table);
                   link && ResultTables::sameName(link->joinedColumn, change.keyColumn)) {
            matchColumn = link->ownResultColumn;
            shownAtOnce = change.throughJoin;
        } else {
            continue;
        }
        std::vector<std::pair<size_t, QVariant>> values;
        for (size_t column : tables.columnsOf(change.table)) {
            for (qsizetype i = 0; i < change.columns.size(); ++i)
                if (ResultTables::sameName(change.columns[i], described[column].baseColumn))
                    values.emplace_back(column, change.values[i]);
        }
        if (values.empty())
            continue;
        if (!shownAtOnce) {
            // The value is not shown but remembered for latestSaved(). Lower-case names make the
            // lookup ignore case, and the key as text makes 5 match whatever integer type holds
            // it.
            auto& saved = m_savedJoined[change.table.toLower()][change.key.toString()];
            for (const auto& [column, value] : values)
                saved.insert(described[column].baseColumn.toLower(), value);
            continue;
        }
        // No early stop: several rows can refer to the same joined row.
        for (int row = 0; row < recordCount(); ++row)
            if (sameValue(heldValue(row, matchColumn), change.key))
                storedValuesChanged(row, values);
    }
}

// Replaces joined values in the baseline by those saved since the row was read. If the row still
// shows Ann but Bob has been saved for customer 5, the writer compares the stored row with Bob and
// reports no false conflict. The current link value chooses the joined row, since the user may
// have changed it.
RowValues TADOQuery::latestSaved(const ResultTables& tables, RowValues original,
                                 const RowValues& current) const
{
    if (m_savedJoined.isEmpty())
        return original;
    const std::vector<ColumnInfo>& described = columns();
    for (const ResultTables::Link& link : tables.links()) {
        const auto table = m_savedJoined.constFind(link.joinedTable.toLower());
        if (table == m_savedJoined.constEnd())
            continue;
        const auto saved = table->constFind(current[link.ownResultColumn].toString());
        if (saved == table->constEnd())
            continue;
        for (size_t column : tables.columnsOf(link.joinedTable)) {
            const auto value = saved->constFind(described[column].baseColumn.toLower());
            if (value != saved->constEnd())
                original[column] = *value;
        }
    }
    return original;
}

void TADOQuery::forgetSaved(const ResultTables& tables, const RowValues& row)
{
    // Values just read are newer than the remembered ones, which would otherwise replace them in
    // the next baseline.
    for (const ResultTables::Link& link : tables.links()) {
        const auto table = m_savedJoined.find(link.joinedTable.toLower());
        if (table != m_savedJoined.end())
            table->remove(row[link.ownResultColumn].toString());
    }
}

// Finds where other queries point at this row through lookup fields, so that a delete can take
// them into account. An orders query whose lookup goes from CustomerId to this dataset gives its
// table, that column and this row's key value.
std::vector<RowReference> TADOQuery::referencesTo(const RowValues& row) const
{
    std::vector<RowReference> references;
    for (const TADOQuery* query : Connection->queries()) {
        for (const TField* field : query->fields()) {
            if (field->FieldKind != TFieldKind::fkLookup || field->LookupDataSet != this)
                continue;
            const TField* key = query->findField(field->KeyFields);
            const TField* target = findField(field->LookupKeyFields);
            // A query that has not been opened may have fields but no columns, so the index is
            // checked against the columns it really has.
            if (!key || !target || key->columnIndex() < 0 || target->bufferIndex() < 0
                || size_t(key->columnIndex()) >= query->columns().size())
                continue;
            const ColumnInfo& column = query->columns()[size_t(key->columnIndex())];
            if (!column.baseTable.isEmpty())
                references.push_back(
                    {column.baseTable, column.baseColumn, row[size_t(target->bufferIndex())]});
        }
    }
    return references;
}
