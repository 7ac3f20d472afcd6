#pragma once
// Runs a copy of the database in a thread of its own and waits for it in the window's thread,
// which keeps the windows painted meanwhile. Input waits until the copy ends; a copy that takes
// longer than half a second shows its progress in a window-modal box with "Отмена", which
// abandons it: nothing is then left under the target's name, and nothing is said.

#include "BackgroundCopy.h"

#include <QString>

class QWidget;

namespace CopyWithProgress {

// Throws what the copy threw (EAbort, which the error display does not show, when abandoned).
void run(QWidget* parent, const QString& target, BackgroundCopy::Work work);

} // namespace CopyWithProgress
