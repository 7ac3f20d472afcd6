#pragma once
// The folder a save dialog opens in: the user's documents folder at first, then, for the rest
// of the program's run, the folder of the last file the user chose to save.

#include <QString>

namespace SaveFolder {

// `fileName` in the folder to open in.
QString suggestedPath(const QString& fileName);
// Remembers the folder of `chosenPath`; an empty path (a cancelled dialog) changes nothing.
void remember(const QString& chosenPath);

} // namespace SaveFolder
