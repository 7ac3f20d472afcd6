#pragma once
// What the settings file tarvelo.conf holds that the program does not read: a section or key it
// does not know, one spelt in other letter case than a known one ("[Database]", "PostgreSQL"),
// or a known key outside its section. Such an entry does nothing, so a user who wrote it to reach
// a server would work on the database file unawares; the program says so once at start, and
// "tarvelo --check-config" says the same.

#include <QString>
#include <QStringList>

namespace SettingsReview {

// One line for each entry of `folder`/tarvelo.conf that the program does not read, naming it;
// empty when there is no such file or every entry in it is known. Throws EDatabaseError when the
// file cannot be read.
QStringList strayEntries(const QString& folder);

// The stray entries of `folder`/tarvelo.conf and the database that the program opens in their
// stead; empty when there are none. Throws as strayEntries does.
QString warning(const QString& folder);

// Shows the warning, if any, in an error box captioned `caption`; a file that cannot be read is
// left to the connection, which reports it.
void showAtStart(const QString& folder, const QString& caption);

struct Verdict {
    bool fine = false;
    QString text; // one line when fine; else the warning, or why the file cannot serve
};
// The answer of "--check-config" for `folder`: fine when the file is missing, or reads well and
// holds only known entries; the text says which database the program opens.
Verdict verdict(const QString& folder);

} // namespace SettingsReview
