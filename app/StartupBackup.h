#pragma once
// The first step of a start: today's copy of db.mdb into backups/ beside it, unless one exists,
// keeping the 30 newest up to today (see DailyBackup). A failed copy is shown once in an error
// box and the start goes on; a file that is missing or not a database is left to the
// connection, which reports it. When the folder's tarvelo.conf names a server, the program works
// there and copies nothing: a server's backups are its administrator's (pg_dump).

#include <QDate>
#include <QString>

namespace StartupBackup {

void run(const QString& databasePath = QStringLiteral("db.mdb"),
         const QDate& today = QDate::currentDate());

} // namespace StartupBackup
