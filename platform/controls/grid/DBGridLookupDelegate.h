#pragma once
// The cell editor of a lookup column: a list of the names of every row of the lookup dataset.
// Choosing a name writes that row's key into the key field; the list is read with
// TDataSet::valueAt, so neither building it nor choosing moves the lookup dataset.

#include "DBGridDelegate.h"

class QComboBox;

class DBGridLookupDelegate : public DBGridDelegate {
    Q_OBJECT
public:
    DBGridLookupDelegate(TDBGrid& grid, DBGridCellEditor& editor, DBGridKeys& keys);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // Lists the lookup dataset's names and selects the entry of the row's key (else the first).
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Writes the selected entry's key into the key field.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    bool typesText() const override { return false; }
    bool hasDropDown() const override { return true; }
    void selectAll(QWidget*) const override {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void fill(QComboBox* combo, const QModelIndex& index) const;
    void accept(QComboBox* combo, int entry) const;
};
