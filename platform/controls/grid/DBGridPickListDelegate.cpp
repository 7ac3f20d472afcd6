/*
 * Puts an editable combo box into a cell and carries text between it and the model. Typed text and
 * chosen entries share the combo's line edit, so setModelData writes both the same way, while a
 * choice first passes through accept, which checks that the row may be changed.
 */
#include "DBGridPickListDelegate.h"

#include "DBGridCellEditor.h"
#include "DBGridComboBox.h"

#include <QLineEdit>

DBGridPickListDelegate::DBGridPickListDelegate(TDBGrid& grid, DBGridCellEditor& editor,
                                               DBGridKeys& keys, QStringList entries)
    : DBGridDelegate(grid, editor, keys), m_entries(std::move(entries))
{}

QWidget* DBGridPickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                              const QModelIndex& index) const
{
    auto* combo = new DBGridComboBox(parent);
    combo->setEditable(true);
    combo->addItems(m_entries);
    prepareLineEdit(combo->lineEdit(), index);
    // The activated signal comes only from a user's choice, so the setCurrentIndex in
    // setEditorData never ends up in accept.
    connect(combo, &QComboBox::activated, this,
            [this, combo](int entry) { accept(combo, combo->itemText(entry)); });
    return combo;
}

void DBGridPickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // Text the user has altered but not yet written stays as it is when the view refreshes the
    // editor.
    if (!combo || cellEditor().modified())
        return;
    const QString text = index.data(Qt::EditRole).toString();
    // A value outside the list gives -1: no entry is current, and setLineText still shows the
    // value.
    const int entry = combo->findText(text);
    if (combo->currentIndex() != entry)
        combo->setCurrentIndex(entry);
    setLineText(combo->lineEdit(), text);
}

void DBGridPickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        model->setData(index, combo->currentText(), Qt::EditRole);
}

void DBGridPickListDelegate::selectAll(QWidget* editor) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->lineEdit()->selectAll();
}

void DBGridPickListDelegate::accept(QWidget* editor, const QString& entry) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // Starting the edit shows the field's value again; the chosen entry is put back after it.
    if (!canEditModify()) {
        cellEditor().reload();
        return;
    }
    combo->setEditText(entry);
    cellEditor().setModified();
}
