#pragma once
// The copy of the database file and the first start of a day, each against its counterpart,
// taking turns, on the wall clock (the copy's cost is the disk's, the start's what a user waits):
//   copy SIZE OURS_MS RAW_MS RATIO: "Сохранить копию…" as the window makes it (prepared from the
//     open connection, written in a thread of its own, waited for) against SQLite's backup API
//     run here: sqlite3_backup_step(-1) into a fresh file, whose commit syncs it to disk, as the
//     program's copy does (the program also syncs the folder after renaming the file in place).
//   startup-first SIZE OURS_MS RAW_MS RATIO: a start with no backup of today, whose daily backup
//     starts in the background once the main window is shown, against a later start of the day
//     (today's backup exists): each in a fresh process, from its start to the main window shown
//     and answering input; the backup still running is abandoned when the probe ends.
// The starts run as
//   bench --startup-probe FOLDER
// which prints the milliseconds of one start on the folder's db.mdb.

#include "BenchDatabase.h"

#include <QString>

void measureCopy(const BenchSize& size, const QString& file);
void measureFirstStart(const BenchSize& size, const QString& folder);
int startupProbe(int& argc, char** argv);
