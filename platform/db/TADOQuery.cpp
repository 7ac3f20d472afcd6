/*
 * Runs the query's SQL text through its connection, loads the whole result and writes single rows
 * back. Opening prepares the text, binds the stored parameters, ties the fields to the columns and
 * then fetches the rows. Rows handed over for a write can carry extra slots behind the result's
 * own columns, so they are cut to the column count first. Connection must be set before opening or
 * writing.
 */
#include "TADOQuery.h"

#include "Exception.h"
#include "TADOConnection.h"

#include <QRegularExpression>

namespace {

// The values of the result's own columns, without the lookup and calculated slots.
RowValues columnValues(const RowValues& row, size_t columnCount)
{
    // With 3 columns, a row of 5 slots keeps its first 3; the minimum keeps a shorter row from
    // being read past its end.
    return RowValues(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(std::min(columnCount, row.size())));
}

} // namespace

TADOQuery::TADOQuery()
{
    SQL.OnChange = [this] { close(); };
}

void TADOQuery::setParameter(const QString& name, const QVariant& value)
{
    // Stored without the colon, which openCursor adds. A new value replaces the old one and takes
    // effect at the next opening, as nothing is closed here.
    m_parameters.insert(name, value);
}

bool TADOQuery::openCursor(ResultSet& result)
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("%1: Missing Connection or ConnectionString").arg(name()));
    const unsigned generation = openGeneration();
    const QString text = SQL.text();
    Statement statement = Connection->prepare(text);
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        static const QRegularExpression nameEnd(QStringLiteral("[^\\w]|$"));
        const QString marker = QLatin1Char(':') + it.key();
        const qsizetype at = text.indexOf(marker);
        if (at >= 0 && text.indexOf(nameEnd, at + marker.size()) == at + marker.size())
            statement.bind(marker, it.value());
    }
    std::vector<ColumnInfo> described = statement.columns();
    bindFields(described);
    // A changed generation means the query was opened or closed again while the fields were being
    // bound; this opening gives up and leaves the result untouched.
    if (generation != openGeneration())
        return false;
    result.columns = std::move(described);
    result.rows = statement.fetchAll();
    return true;
}

void TADOQuery::writeInsert(RowValues& row)
{
    const std::vector<ColumnInfo>& described = columns();
    RowValues values = columnValues(row, described.size());
    std::vector<bool> assigned(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        assigned[i] = !values[i].isNull();
    const qint64 key = Connection->insertRow(described, values, assigned);
    // The new key belongs to the table of the first primary key column. Auto-increment columns of
    // other joined tables keep their values, and without a primary key column the row stays as it
    // was.
    const auto own = std::find_if(described.begin(), described.end(), [](const ColumnInfo& c) { return c.primaryKey; });
    for (size_t i = 0; i < described.size(); ++i)
        if (own != described.end() && described[i].autoIncrement && described[i].baseTable == own->baseTable)
            row[i] = key;
}

void TADOQuery::writeUpdate(const RowValues& original, const RowValues& current)
{
    const size_t count = columns().size();
    Connection->updateRow(columns(), columnValues(original, count), columnValues(current, count));
}

void TADOQuery::writeDelete(const RowValues& original)
{
    Connection->deleteRow(columns(), columnValues(original, columns().size()));
}
