#pragma once
// The program's answer to a save or delete that met a row another user changed or deleted: a box
// that shows, field by field, the user's values and the stored ones and lets the user choose.

#include "SaveConflict.h"

#include <QStringList>

class ConflictBox : public ConflictResolver {
public:
    ConflictAnswer resolve(const SaveConflict& conflict) override;

    // The box's text and its answers, the first one the default and Esc's.
    static QString text(const SaveConflict& conflict);
    static QStringList answers(const SaveConflict& conflict);
};

// Installs the box as the resolver of data code's conflicts for the rest of the process. The
// application object does so at start-up; a test that makes the data module without it does the
// same.
void installConflictBox();
