#pragma once
// Daily copies of a database file in a folder "backups" beside it, named after the file and the
// day ("db.mdb" -> "backups/db-2026-12-15.mdb"), the newest `keep` of them kept.

#include <QDate>
#include <QString>
#include <QStringList>

class DailyBackup {
public:
    explicit DailyBackup(const QString& databasePath, int keep = 30);

    // The copy for `day`; makes it (and the folder) unless it exists, then removes the oldest
    // copies beyond `keep`. Returns whether a copy was made. Throws EEngineError when the copy
    // cannot be made; the database file itself is only read.
    bool makeIfDue(const QDate& day);

    QString folder() const;
    QString fileFor(const QDate& day) const;
    // The daily copies present, oldest first; other files in the folder are not ours and stay.
    QStringList existing() const;

private:
    void removeBeyondKeep() const;

    QString m_databasePath;
    int m_keep;
};
