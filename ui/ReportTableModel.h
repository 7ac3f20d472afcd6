#pragma once
// A read-only table model over a report: its rows, then the totals row in bold; rows with more
// hours conducted than planned in red on a pale red ground; numbers aligned right.

#include "ReportTable.h"

#include <QAbstractTableModel>

class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole report (a new reading of the file).
    void setTable(ReportTable table);
    const ReportTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const ReportRow& rowAt(int row) const;

    ReportTable m_table;
};
