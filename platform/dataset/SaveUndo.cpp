/*
 * Undoes the newest save in a fixed order: settle the pending edit, find the row, take the save
 * off the history, compare, then write. Each step before the taking can throw and leave the
 * history whole.
 */
#include "SaveUndo.h"

#include "EngineError.h"
#include "SaveConflict.h"
#include "TDataSet.h"
#include "TField.h"

namespace {

// Whether the current row still holds what the save stored.
bool holdsSavedValues(const TDataSet& dataSet, const SavedRow& save)
{
    // A save that stored 2 over 1 is undone only while the row still shows 2; a 3 there means a
    // later change, which putting back 1 would lose.
    for (const SavedValue& value : save.values)
        if (!sameValue(dataSet.fieldByName(value.fieldName)->value(), value.after))
            return false;
    return true;
}

void putBackValues(TDataSet& dataSet, const SavedRow& save)
{
    dataSet.edit();
    for (const SavedValue& value : save.values)
        dataSet.fieldByName(value.fieldName)->setValue(value.before);
    dataSet.post();
}

} // namespace

bool SaveUndo::possible(const TDataSet& dataSet)
{
    return dataSet.active() && !dataSet.saveHistory().isEmpty();
}

void SaveUndo::undoLast(TDataSet& dataSet)
{
    if (!possible(dataSet))
        return;
    if (dataSet.editing()) {
        dataSet.updateRecord();
        if (dataSet.modified())
            throw EDatabaseError(
                QStringLiteral("Строка не сохранена: сохраните или отмените её изменения, "
                               "затем отменяйте сохранение"));
    }
    SaveHistory& history = dataSet.saveHistory();
    // The row is located while the save is still in the history, so the save survives a row that
    // is not found.
    if (!dataSet.locate(history.last().keyField, history.last().key))
        throw EDatabaseError(QStringLiteral(
            "Строки последнего сохранения нет в списке: отменить это сохранение нельзя"));
    SavedRow save = history.takeLast();
    if (!holdsSavedValues(dataSet, save))
        throw EDatabaseError(
            QStringLiteral("Строка изменена после сохранения: отменить это сохранение нельзя"));
    const SaveHistory::Pause pause(history);
    // Putting back what a save stored is no typing of the user's: another copy's change since
    // then refuses the undo, it is not offered to be overwritten.
    const ConflictResolver::Suspended noConflictBox;
    try {
        if (save.inserted)
            dataSet.Delete();
        else
            putBackValues(dataSet, save);
    } catch (const EEngineError& error) {
        // The failed edit is cancelled first, so the row is not left half restored. A conflict
        // means that the stored row has moved on, which a retry cannot mend; after other errors
        // the save returns as the newest.
        dataSet.cancel();
        if (error.kind() != EEngineError::Kind::conflict)
            history.putBack(std::move(save));
        throw;
    } catch (...) {
        dataSet.cancel();
        history.putBack(std::move(save));
        throw;
    }
}
