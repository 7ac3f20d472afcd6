#pragma once
// Undoing a dataset's last recorded save (SaveHistory): a changed row gets its values from
// before the save back, a new row is deleted. Both go through the dataset's own edit, post and
// delete, so the stored row is checked as on every save: a row changed since the save is not
// overwritten, the undo is refused with a message instead.

class TDataSet;

namespace SaveUndo {

// Whether the dataset has a save to undo.
bool possible(const TDataSet& dataSet);

// Undoes the dataset's last save, leaving its row current; nothing when there is none. Throws
// EDatabaseError when it cannot: the row in hand has unsaved changes, the saved row is not among
// the dataset's rows, or the row changed since the save (that save is then dropped from the
// history, as it can never be undone). On failure the dataset's rows stay as they were.
void undoLast(TDataSet& dataSet);

} // namespace SaveUndo
