#pragma once
// How a result's columns map onto the tables they come from: the row's own table (that of the
// first primary-key column) and, for each link that the statement's joins make from it, the
// joined table and the result column that refers to it.

#include "JoinLinks.h"
#include "ResultSet.h"

#include <vector>

class ResultTables {
public:
    struct Link {
        size_t ownResultColumn; // the own table's column holding the joined row's key
        QString joinedTable;
        QString joinedColumn;
    };

    ResultTables(const std::vector<ColumnInfo>& columns, const std::vector<JoinLink>& links);

    // Whether the result names a table with a key, so its rows can be written.
    bool hasOwnTable() const { return !m_ownTable.isEmpty(); }
    const QString& ownTable() const { return m_ownTable; }
    size_t keyColumn() const { return m_keyColumn; }
    const std::vector<Link>& links() const { return m_links; }
    const Link* linkTo(const QString& table) const;
    bool isLinkColumn(size_t column) const;

    // Result columns that are plain columns of `table`, one per base column.
    std::vector<size_t> columnsOf(const QString& table) const;
    // The result column holding `table`.`column`, or -1.
    int resultColumn(const QString& table, const QString& column) const;

    static bool sameName(const QString& a, const QString& b);

private:
    const std::vector<ColumnInfo>& m_columns;
    QString m_ownTable;
    size_t m_keyColumn = 0;
    std::vector<Link> m_links;
};
