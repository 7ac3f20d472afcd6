/*
 * Presents the linked dataset as a table, reading each cell from it on demand and keeping only the
 * column bindings and the row count. refresh() compares both with the dataset and sends the views
 * the smallest fitting change, with a full reset only when the columns differ. rowInserted() and
 * rowRemoved() report single rows, and dataSetRow() bridges the moment when dataset and model
 * disagree on row numbers. Edits come back through setData(), which writes through the fields of
 * the dataset's current row.
 */
#include "DBGridModel.h"

#include "TDataSet.h"
#include "TDataSource.h"
#include "TField.h"

#include <algorithm>

namespace {

Qt::Alignment toQt(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QString displayText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

DBGridModel::DBGridModel(const TDataLink& link, QObject* parent)
    : QAbstractTableModel(parent), m_link(&link)
{}

void DBGridModel::setColumns(std::vector<TColumn> columns)
{
    beginResetModel();
    m_stored = std::move(columns);
    m_bound = wantedColumns();
    TDataSet* dataSet = activeDataSet();
    m_rowCount = dataSet ? dataSet->recordCount() : 0;
    endResetModel();
    // Sent after the reset has ended, so receivers already see the new columns and rows.
    emit columnsBound();
}

void DBGridModel::setEditable(bool editable)
{
    m_editable = editable;
}

TField* DBGridModel::field(int column) const
{
    // The bindings outlast a closing of the dataset until the next refresh(), so the stored
    // pointer is given out only while it is open.
    if (column < 0 || column >= columnCount() || !activeDataSet())
        return nullptr;
    return m_bound[static_cast<size_t>(column)].field;
}

TField* DBGridModel::editField(int column) const
{
    TField* shown = field(column);
    if (!shown || shown->FieldKind != TFieldKind::fkLookup)
        return shown;
    // A lookup column shows another dataset's value; what an edit changes is the key field in its
    // own dataset.
    return shown->dataSet()->findField(shown->KeyFields);
}

QString DBGridModel::title(int column) const
{
    // The column must be in range; unlike field(), this does not check.
    const BoundColumn& bound = m_bound[static_cast<size_t>(column)];
    if (!bound.column.Title.Caption.isEmpty())
        return bound.column.Title.Caption;
    if (bound.field)
        return bound.field->displayName();
    // A closed dataset still has its stored fields, and so their display labels.
    const TDataSet* dataSet = m_link ? m_link->dataSet() : nullptr;
    const TField* stored = dataSet ? dataSet->findField(bound.column.FieldName) : nullptr;
    return stored ? stored->displayName() : bound.column.FieldName;
}

void DBGridModel::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    m_bound[static_cast<size_t>(column)].column.Width = width;
    // The stored copy has to follow, since wantedColumns() builds from it. Columns derived from
    // the dataset have no stored copy.
    if (static_cast<size_t>(column) < m_stored.size())
        m_stored[static_cast<size_t>(column)].Width = width;
}

TDataSet* DBGridModel::activeDataSet() const
{
    return m_link && m_link->active() ? m_link->dataSet() : nullptr;
}

std::vector<DBGridModel::BoundColumn> DBGridModel::wantedColumns() const
{
    TDataSet* dataSet = activeDataSet();
    std::vector<BoundColumn> wanted;
    // With no stored columns each field of the open dataset becomes a column, and a closed dataset
    // gives none.
    if (m_stored.empty()) {
        if (!dataSet)
            return wanted;
        for (TField* field : dataSet->fields()) {
            TColumn column;
            column.FieldName = field->FieldName;
            wanted.push_back({column, field});
        }
        return wanted;
    }
    // Stored columns remain while the dataset is closed, with no field bound.
    for (const TColumn& column : m_stored)
        wanted.push_back({column, dataSet ? dataSet->findField(column.FieldName) : nullptr});
    return wanted;
}

void DBGridModel::refresh()
{
    std::vector<BoundColumn> wanted = wantedColumns();
    TDataSet* dataSet = activeDataSet();
    const int rows = dataSet ? dataSet->recordCount() : 0;

    const bool sameColumns = wanted.size() == m_bound.size()
                             && std::equal(wanted.begin(), wanted.end(), m_bound.begin(),
                                           [&](const BoundColumn& a, const BoundColumn& b) {
                                               // Only names and their order count here; a new field
                                               // object of the same name is rebound below without a
                                               // reset.
                                               return a.column.FieldName == b.column.FieldName;
                                           });
    if (!sameColumns) {
        beginResetModel();
        m_bound = std::move(wanted);
        m_rowCount = rows;
        endResetModel();
        emit columnsBound();
        return;
    }
    bool rebound = false;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (m_bound[i].field != wanted[i].field) {
            // Only the field is replaced, so a width set by setColumnWidth() survives a reopened
            // dataset.
            m_bound[i].field = wanted[i].field;
            rebound = true;
        }
    }
    // The difference is booked at the end of the table: going from 3 rows to 5 inserts 3 to 4, and
    // from 5 to 2 removes 2 to 4. Where rows really changed doesn't matter, as the dataChanged at
    // the end covers every cell.
    if (rows > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
    } else if (rows < m_rowCount) {
        beginRemoveRows(QModelIndex(), rows, m_rowCount - 1);
        m_rowCount = rows;
        endRemoveRows();
    }
    if (rebound) {
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        emit columnsBound();
    }
    if (m_rowCount > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

void DBGridModel::rowInserted(int row)
{
    // A row equal to the count is valid: it is an append.
    if (row < 0 || row > m_rowCount || !activeDataSet())
        return; // refresh() matches the rows when the dataset reports its change
    // beginInsertRows() signals listeners that may read cells while the model still counts the old
    // rows but the dataset already holds the new one. The mark makes dataSetRow() correct for
    // that, and is cleared before the count goes up.
    m_insertingAt = row;
    beginInsertRows(QModelIndex(), row, row);
    m_insertingAt = -1;
    ++m_rowCount;
    endInsertRows();
}

void DBGridModel::rowRemoved(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    // The same bridge as in rowInserted(), for a row that the dataset has already dropped.
    m_removingAt = row;
    beginRemoveRows(QModelIndex(), row, row);
    m_removingAt = -1;
    --m_rowCount;
    endRemoveRows();
}

void DBGridModel::rowChanged(int row)
{
    if (row >= 0 && row < m_rowCount && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool DBGridModel::hasRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < m_rowCount
           && index.column() < columnCount();
}

int DBGridModel::dataSetRow(int row) const
{
    // After an insert at 1, the model's old row 1 is found at dataset row 2, while row 0 is
    // unchanged.
    if (m_insertingAt >= 0 && row >= m_insertingAt)
        return row + 1;
    // After a removal at 1, old row 2 is found at 1, and old row 1 has no dataset row, hence -1.
    if (m_removingAt >= 0 && row >= m_removingAt)
        return row == m_removingAt ? -1 : row - 1;
    return row;
}

int DBGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : m_rowCount;
}

int DBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_bound.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const
{
    if (!hasRow(index))
        return QVariant();
    const TField* shown = field(index.column());
    TDataSet* dataSet = activeDataSet();
    if (!shown || !dataSet)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(dataSet->valueAt(dataSetRow(index.row()), shown));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQt(shown->Alignment));
    case KeyRole:
        // The key is given only where it differs from the shown field, which is the case for
        // lookup columns.
        if (const TField* key = editField(index.column()); key && key != shown)
            return dataSet->valueAt(dataSetRow(index.row()), key);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    if (role == Qt::DisplayRole)
        return title(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(toQt(column(section).Title.Alignment));
    return QVariant();
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const
{
    if (!hasRow(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TField* target = editField(index.column());
    // A lookup column is editable when its key field is, whatever the shown field says.
    if (m_editable && target && target->canModify())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TDataSet* dataSet = activeDataSet();
    // Fields write to the dataset's current row, so a value meant for another row would land in
    // the wrong record.
    if (!hasRow(index) || !dataSet || index.row() != dataSet->currentRow())
        return false;
    TField* shown = field(index.column());
    if (!shown)
        return false;
    if (role == KeyRole && shown->FieldKind == TFieldKind::fkLookup) {
        if (TField* key = editField(index.column()))
            key->setValue(value);
        return true;
    }
    // A lookup column takes keys only; text for it is refused.
    if (role != Qt::EditRole || shown->FieldKind == TFieldKind::fkLookup)
        return false;
    shown->setText(value.toString());
    return true;
}
