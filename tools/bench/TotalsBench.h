#pragma once
// The totals as the totals window computes them (the list of years and the totals of all years,
// from one snapshot, on a thread of their own, made into the window's table; one reader for all
// runs, as a window keeps its reader and the reader its connection), against lean raw
// statements: the same two statements in one read transaction on a connection kept open, each
// row stepped into RawRows, without a heap allocation per row (raw SQLite, or libpq when
// `conninfo` names the server the program works on). Both run in turn and are timed on the wall
// clock. Prints
// "totals SIZE OURS_MS RAW_MS RATIO", then the lines of the window probe below.

#include "BenchDatabase.h"

#include <QString>

void measureTotals(const BenchSize& size, const QString& databasePath,
                   const QString& conninfo = QString());

// The totals window as the user meets it: the real main window, made offscreen as at start-up in
// a process of its own, takes a click on "Сводка"; the time runs on the wall clock until the
// window shows the rows, against the lean raw statements run in turn with it
// ("totals-window SIZE OURS_MS RAW_MS RATIO"). A second line says how soon the window was shown
// and a key typed into the main window's search box right after the click was taken, against the
// 200 ms a user may wait ("totals-window-input SIZE OURS_MS 200 RATIO"). Started by the
// benchmark as
//   bench --totals-window-probe FOLDER SIZE [CONNINFO]
// Returns the exit code.
int totalsWindowProbe(int& argc, char** argv);
