#pragma once
// The day's backup of a start: today's copy of db.mdb into backups/ beside it, unless one
// exists, keeping the 30 newest up to today (see DailyBackup), made in a thread of its own while
// the program works. A failed copy is shown once in an error box on the GUI thread; a file that
// is missing or not a database is left to the connection, which reports it. When the folder's
// tarvelo.conf names a server, the program works there and copies nothing: a server's backups
// are its administrator's (pg_dump). Destroyed while the copy runs (the program ends), it
// abandons the copy and waits one step for its thread: nothing is left under the day's name,
// and the next start makes the copy.

#include "BackgroundCopy.h"

#include <QDate>
#include <QString>
#include <memory>

class StartupBackup {
public:
    // Starts the copy, unless the database is on a server. Made and destroyed on the GUI thread.
    explicit StartupBackup(const QString& databasePath = QStringLiteral("db.mdb"),
                           const QDate& today = QDate::currentDate());

    // True while the copy runs, until its failure, if any, has been shown.
    bool running() const { return m_copy && m_copy->running(); }

private:
    void ended() const;

    std::unique_ptr<BackgroundCopy> m_copy;
};
