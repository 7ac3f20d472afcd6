#pragma once
// The folder in which the program started from the desktop menu keeps its database:
// $XDG_DATA_HOME/tarvelo, by default ~/.local/share/tarvelo. A start in any other way never
// comes here, so the program still never makes db.mdb of itself.

#include <QString>

class Dialogs;

namespace UserDataFolder {

QString path();

// Makes the folder if it is missing and makes it the working folder. When it holds no db.mdb
// yet, asks once, with `caption`, whether to make an empty database there ("Создать", the
// default) or to quit ("Выйти"), and makes it as tarvelo-newdb does. False when the answer is
// to quit (nothing is made then beyond the folder). Throws EDatabaseError when the folder cannot
// be made or entered or the database cannot be made.
bool enter(Dialogs& dialogs, const QString& caption);

} // namespace UserDataFolder
