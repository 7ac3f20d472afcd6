#pragma once
// Daily copies of a database file in a folder "backups" beside it, named after the file and the
// day ("db.mdb" -> "backups/db-2026-12-15.mdb"). Only files of that pattern whose day is a real
// date are the program's copies; every other file there is left alone. The rotation keeps the
// `keep` newest copies up to today (today's among them, never removed) and every copy dated
// after today: those come from a clock that was ahead, and are neither counted nor removed.

#include <QDate>
#include <QString>
#include <QStringList>

class CopyProgress;

class DailyBackup {
public:
    explicit DailyBackup(const QString& databasePath, int keep = 30);

    // The copy for `day`; makes it (and the folder) unless it exists, then removes the oldest
    // copies dated before `day` beyond `keep`. Returns whether a copy was made. Throws
    // EEngineError when the copy cannot be made; the database file itself is only read, on a
    // connection of the copy's own, so this may run in any thread. The copy reports to
    // `progress` when given, and throws EAbort, leaving no copy, when abandoned through it.
    bool makeIfDue(const QDate& day, CopyProgress* progress = nullptr);

    QString folder() const;
    QString fileFor(const QDate& day) const;
    // The daily copies present, oldest first.
    QStringList existing() const;

private:
    struct Copy {
        QDate day;
        QString path;
    };
    QList<Copy> copies() const;
    void removeBeyondKeep(const QDate& today) const;

    QString m_databasePath;
    int m_keep;
};
