/*
 * Edits a lookup column through a combo box whose entries carry the lookup row's name as text and
 * its key as data. fill() rebuilds the list when the editor is loaded and again just before it
 * opens. A choice goes through accept(), which starts the row's edit and writes the key through
 * the model under KeyRole; if either step fails, the editor is reloaded.
 */
#include "DBGridLookupDelegate.h"

#include "DBGridCellEditor.h"
#include "DBGridComboBox.h"
#include "DBGridModel.h"
#include "ErrorDisplay.h"
#include "TDataSet.h"
#include "TField.h"

#include <QEvent>

DBGridLookupDelegate::DBGridLookupDelegate(TDBGrid& grid, DBGridCellEditor& editor,
                                           DBGridKeys& keys)
    : DBGridDelegate(grid, editor, keys)
{}

QWidget* DBGridLookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex&) const
{
    auto* combo = new DBGridComboBox(parent);
    // The index is asked for when the list opens, not captured when the combo box is made.
    connect(combo, &DBGridComboBox::popupAboutToShow, this,
            [this, combo] { fill(combo, cellEditor().index()); });
    // activated comes from a choice by the user, not from setCurrentIndex(), so accept() can
    // select an entry without calling itself.
    connect(combo, &QComboBox::activated, this, [this, combo](int entry) { accept(combo, entry); });
    return combo;
}

void DBGridLookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        fill(combo, index);
}

void DBGridLookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    // With nothing selected the row's key is left alone instead of being overwritten by an empty
    // value.
    if (combo && combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), DBGridModel::KeyRole);
}

bool DBGridLookupDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The wheel would step through the names and so change the key.
    if (event->type() == QEvent::Wheel)
        return true;
    return DBGridDelegate::eventFilter(object, event);
}

void DBGridLookupDelegate::fill(QComboBox* combo, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DBGridModel*>(index.model());
    const TField* shown = model ? model->field(index.column()) : nullptr;
    TDataSet* lookupSet = shown ? shown->LookupDataSet : nullptr;
    // Any missing link on the way to the key or result field leaves the list empty.
    const TField* key = lookupSet ? lookupSet->findField(shown->LookupKeyFields) : nullptr;
    const TField* result = lookupSet ? lookupSet->findField(shown->LookupResultField) : nullptr;

    // Clearing and refilling would otherwise emit index changes that no user made.
    const QSignalBlocker blocker(combo);
    combo->clear();
    if (key && result && lookupSet->active()) {
        for (int row = 0; row < lookupSet->recordCount(); ++row)
            combo->addItem(lookupSet->valueAt(row, result).toString(),
                           lookupSet->valueAt(row, key));
    }
    const QVariant current = index.data(DBGridModel::KeyRole);
    // For keys 10, 20 and 30, a row key of 20 selects entry 1. A null or unlisted key falls back
    // to entry 0, and an empty list gives -1.
    const int entry = current.isNull() ? -1 : combo->findData(current);
    combo->setCurrentIndex(entry >= 0 ? entry : (combo->count() > 0 ? 0 : -1));
}

void DBGridLookupDelegate::accept(QComboBox* combo, int entry) const
{
    // Starting the edit fills the list again from the row; the chosen entry is selected after it.
    if (!canEditModify()) {
        cellEditor().reload();
        return;
    }
    if (!ErrorDisplay::guard([&] {
            combo->setCurrentIndex(entry);
            setModelData(combo, &cellEditor().model(), cellEditor().index());
        }))
        cellEditor().reload();
}
