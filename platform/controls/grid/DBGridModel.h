#pragma once
// The table a data grid shows: one row per row of the dataset, one column per grid column.
// It only mirrors the dataset: the grid's link tells it what changed, and it reads the values
// with TDataSet::valueAt, so drawing never moves the dataset.

#include "TDBGridColumn.h"

#include <QAbstractTableModel>
#include <vector>

class TDataLink;
class TDataSet;

class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The key value of a lookup cell: what choosing an entry of its drop-down writes.
    static constexpr int KeyRole = Qt::UserRole;

    // Follows the dataset of `link` until detach(); the link must live until then.
    explicit DBGridModel(const TDataLink& link, QObject* parent = nullptr);
    // Stops following the link, which is about to go: the model then shows nothing.
    void detach() { m_link = nullptr; }

    // The stored columns; none means one column per field of the dataset.
    void setColumns(std::vector<TColumn> columns);
    const std::vector<TColumn>& storedColumns() const { return m_stored; }
    // Whether cells of modifiable fields may be edited at all.
    void setEditable(bool editable);

    const TColumn& column(int column) const { return m_bound[static_cast<size_t>(column)].column; }
    // The field a column shows; nullptr while the dataset is closed or has no such field.
    TField* field(int column) const;
    // The field that editing a column writes: the key field for a lookup column.
    TField* editField(int column) const;
    QString title(int column) const;
    // Keeps a width the user gave a column by dragging its border.
    void setColumnWidth(int column, int width);

    // Notifications from the grid's link.
    void refresh(); // rows read again or opened or closed: binds fields, matches rows, repaints
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes into the dataset's current row: the text of a cell (parsed by its field) or, with
    // KeyRole, the key of a lookup cell. Throws the field's EDatabaseError on a bad value.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The columns were bound to fields anew: widths and editors are to be set again.
    void columnsBound();

private:
    struct BoundColumn {
        TColumn column;
        TField* field = nullptr;
    };
    TDataSet* activeDataSet() const;
    std::vector<BoundColumn> wantedColumns() const;
    bool hasRow(const QModelIndex& index) const;
    // The dataset row shown at a model row: differs only while rows are being inserted or
    // removed, since the dataset has changed before the model announces it.
    int dataSetRow(int row) const;

    const TDataLink* m_link;
    std::vector<TColumn> m_stored;
    std::vector<BoundColumn> m_bound;
    int m_rowCount = 0;
    bool m_editable = true;
    int m_insertingAt = -1;
    int m_removingAt = -1;
};
