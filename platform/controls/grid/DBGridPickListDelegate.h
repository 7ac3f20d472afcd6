#pragma once
// The cell editor of a column with a pick list: text typed as in a plain cell, or an entry of
// the column's list put into the cell as text.

#include "DBGridDelegate.h"

#include <QStringList>

class DBGridPickListDelegate : public DBGridDelegate {
    Q_OBJECT
public:
    DBGridPickListDelegate(TDBGrid& grid, DBGridCellEditor& editor, DBGridKeys& keys,
                           QStringList entries);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    bool hasDropDown() const override { return true; }
    void selectAll(QWidget* editor) const override;

private:
    void accept(QWidget* editor, const QString& entry) const;

    QStringList m_entries;
};
