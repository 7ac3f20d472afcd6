#pragma once
// The department's totals of all years as a PDF file against the same totals as a CSV file:
// each side reads the totals anew and writes its whole file, as tarvelo-report does; the two
// take turns and the time is the thread's CPU time; on a server (the word "server" after the size)
// the wall clock, with the CPU time beside it. Prints "pdf SIZE OURS_MS RAW_MS RATIO" and
// "memory-pdf SIZE MB", the peak resident memory of the process that made both.
//
// Needs a GUI application (fonts) and a process whose peak is this work's alone, so it runs in
// a process of its own, started by the benchmark as
//   bench --pdf-probe FOLDER SIZE [server]
// on the folder's db.mdb (or the server its tarvelo.conf names). Returns the exit code.

int pdfProbe(int& argc, char** argv);
