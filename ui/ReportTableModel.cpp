/*
 * Offers a ReportTable to Qt's views as a read-only table, with the totals as one more row at the
 * end. setTable() swaps the whole report, and the other methods read from that one copy.
 * rowCount() and rowAt() must agree on where the totals stand, since data() relies on both.
 */
#include "ReportTableModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

void ReportTableModel::setTable(ReportTable table)
{
    // The swap has to stand between these two calls, so that views drop their old indexes before
    // asking for the new rows.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const
{
    // The totals row stands under the rows once the report has columns and totals.
    if (parent.isValid() || m_table.columns.isEmpty())
        return 0;
    return int(m_table.rows.size()) + (m_table.totals.cells.isEmpty() ? 0 : 1);
}

int ReportTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

const ReportRow& ReportTableModel::rowAt(int row) const
{
    // With three rows, 0 to 2 are report rows and 3 gives the totals.
    return size_t(row) < m_table.rows.size() ? m_table.rows[size_t(row)] : m_table.totals;
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const
{
    // Refuses an index of another model or outside the current rows and columns, so the row and
    // column below are in range for the table as a whole.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const ReportRow& row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A row may have fewer cells than the table has columns; the rest show as empty text.
        return index.column() < row.cells.size() ? row.cells[index.column()] : QString();
    case Qt::TextAlignmentRole: {
        // The list of numeric columns may be shorter than the columns too; those beyond its end
        // are aligned left.
        const bool numeric = size_t(index.column()) < m_table.numeric.size()
                             && m_table.numeric[size_t(index.column())];
        return QVariant::fromValue(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
    }
    case Qt::ForegroundRole:
        return row.marked ? QVariant(QBrush(QColor(0xb0, 0, 0))) : QVariant();
    case Qt::BackgroundRole:
        return row.marked ? QVariant(QBrush(QColor(0xff, 0xe4, 0xe1))) : QVariant();
    case Qt::FontRole: {
        // Only the totals row is bold; report rows keep the view's own font.
        if (size_t(index.row()) < m_table.rows.size())
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Everything but the column titles is left to Qt, which numbers the rows from 1 in the
    // vertical header.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= m_table.columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_table.columns[section];
}

Qt::ItemFlags ReportTableModel::flags(const QModelIndex& index) const
{
    // Without the editable flag the views open no editor; the totals row can be selected like the
    // others.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
