/*
 * Keeps a stack of saves built from a row's values before and after a post. record() turns result
 * columns into field names with value pairs, so that a save can later be replayed through the
 * dataset's fields. takeLast() and putBack() move one save out and in, and each change of the
 * stack ends in OnChange.
 */
#include "SaveHistory.h"

#include "TField.h"

#include <algorithm>

namespace {

quint64 nextSequence()
{
    static quint64 sequence = 0; // the program's datasets all live on the GUI thread
    return ++sequence;
}

// The result column of the row's own key: the first key column of a table, as rows are written.
int keyColumn(const std::vector<ColumnInfo>& columns)
{
    const auto key = std::find_if(columns.begin(), columns.end(), [](const ColumnInfo& column) {
        return column.primaryKey && !column.baseTable.isEmpty();
    });
    return key == columns.end() ? -1 : static_cast<int>(key - columns.begin());
}

// A column outside the row reads as null: the empty `before` of a new row, and the -1 of a missing
// key column, need no check of their own.
QVariant valueOf(const RowValues& row, int column)
{
    return column >= 0 && static_cast<size_t>(column) < row.size() ? row[size_t(column)]
                                                                   : QVariant();
}

} // namespace

void SaveHistory::record(const std::vector<ColumnInfo>& columns, const std::vector<TField*>& fields,
                         const RowValues& before, const RowValues& after, bool inserted)
{
    if (m_paused > 0)
        return;
    const int key = keyColumn(columns);
    const auto keyField = std::find_if(fields.begin(), fields.end(), [key](const TField* field) {
        return field->FieldKind == TFieldKind::fkData && field->columnIndex() == key;
    });
    // Undoing finds the row again by this field and key, so a save without either could not be
    // undone.
    if (key < 0 || keyField == fields.end() || valueOf(after, key).isNull())
        return;
    SavedRow save{nextSequence(), (*keyField)->FieldName, valueOf(after, key), inserted, {}};
    const QString& ownTable = columns[size_t(key)].baseTable;
    for (const TField* field : fields) {
        const int column = field->columnIndex();
        if (field->FieldKind != TFieldKind::fkData || column < 0 || column == key)
            continue;
        const QVariant old = valueOf(before, column);
        const QVariant stored = valueOf(after, column);
        // For a changed row, a joined table's column counts too: with A going 1 to 2 and B staying
        // 5, only A is kept.
        const bool kept = inserted ? columns[size_t(column)].baseTable == ownTable
                                   : !field->ReadOnly && !sameValue(old, stored);
        if (kept)
            save.values.push_back({field->FieldName, old, stored});
    }
    // A post that changed nothing gives nothing to undo; a new row is kept even without values,
    // since deleting it needs only its key.
    if (!inserted && save.values.empty())
        return;
    m_saves.push_back(std::move(save));
    changed();
}

void SaveHistory::forgetRow(const std::vector<ColumnInfo>& columns, const RowValues& row)
{
    const QVariant key = valueOf(row, keyColumn(columns));
    if (key.isNull())
        return;
    const auto removed =
        std::erase_if(m_saves, [&key](const SavedRow& save) { return sameValue(save.key, key); });
    if (removed > 0)
        changed();
}

SavedRow SaveHistory::takeLast()
{
    SavedRow save = std::move(m_saves.back());
    m_saves.pop_back();
    changed();
    return save;
}

void SaveHistory::putBack(SavedRow save)
{
    m_saves.push_back(std::move(save));
    changed();
}

void SaveHistory::changed()
{
    if (OnChange)
        OnChange();
}
