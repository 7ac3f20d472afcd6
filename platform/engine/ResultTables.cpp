/*
 * Finds the row's own table from the first primary-key column, then turns each join that touches
 * it into a link from a result column to the joined table. Lookups compare names without regard to
 * case. The column list is held by reference, so it must outlive this object and keep its order,
 * since links and keys are indexes into it.
 */
#include "ResultTables.h"

#include <QStringList>
#include <algorithm>

ResultTables::ResultTables(const std::vector<ColumnInfo>& columns,
                           const std::vector<JoinLink>& links)
    : m_columns(columns)
{
    const auto own = std::find_if(columns.begin(), columns.end(), [](const ColumnInfo& c) {
        return c.primaryKey && !c.baseTable.isEmpty();
    });
    // Without a key there is no own table, and no links are made either.
    if (own == columns.end())
        return;
    m_ownTable = own->baseTable;
    m_keyColumn = size_t(own - columns.begin());

    for (const JoinLink& link : links) {
        const bool ownOnLeft = sameName(link.leftTable, m_ownTable);
        if (!ownOnLeft && !sameName(link.rightTable, m_ownTable))
            continue;
        // The join may name the own table on either side: with own table A, both "A.x = B.y" and
        // "B.y = A.x" give the column of A.x, B and y. A link whose own column is not in the
        // result is dropped, as no value could be read for it.
        const int column = resultColumn(m_ownTable, ownOnLeft ? link.leftColumn : link.rightColumn);
        if (column >= 0)
            m_links.push_back({size_t(column), ownOnLeft ? link.rightTable : link.leftTable,
                               ownOnLeft ? link.rightColumn : link.leftColumn});
    }
}

bool ResultTables::sameName(const QString& a, const QString& b)
{
    // Case folding keeps a name's length, and most names compared are the same or differ in it.
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

const ResultTables::Link* ResultTables::linkTo(const QString& table) const
{
    for (const Link& link : m_links)
        if (sameName(link.joinedTable, table))
            return &link;
    return nullptr;
}

bool ResultTables::isLinkColumn(size_t column) const
{
    return std::any_of(m_links.begin(), m_links.end(),
                       [&](const Link& link) { return link.ownResultColumn == column; });
}

std::vector<size_t> ResultTables::columnsOf(const QString& table) const
{
    std::vector<size_t> result;
    QStringList seen;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo& column = m_columns[i];
        // A base column selected twice counts once, at its first position.
        if (column.updatable && sameName(column.baseTable, table)
            && !seen.contains(column.baseColumn)) {
            seen << column.baseColumn;
            result.push_back(i);
        }
    }
    return result;
}

int ResultTables::resultColumn(const QString& table, const QString& column) const
{
    // The first match wins when a column is selected more than once.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (sameName(m_columns[i].baseTable, table) && sameName(m_columns[i].baseColumn, column))
            return int(i);
    }
    return -1;
}
