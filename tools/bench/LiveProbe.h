#pragma once
// The program's side of the live lines: the real main window, made offscreen as at start-up in a
// process of its own, showing its first teacher while a second connection (LoadRowWriter) changes
// that teacher's load rows. Started by the benchmark as
//   bench --live-probe MODE FOLDER FEEDS ...
// FEEDS "off" turns the program's following of others' changes off once the window is shown
// (the connection opened again without it); "on" leaves it as the program has it. MODE is one of
//   feed FOLDER FEEDS CHANGES POLL_MS
//     CHANGES new rows, one at a time; each timed from its commit until the load grid has painted
//     with it, and until a RawFollower asking every POLL_MS has read it. Prints
//     "feed-figures MEDIAN WORST RAW_MEDIAN RAW_WORST SERVER_CPU_PER_CHANGE MISSED" (ms; the
//     server's CPU is -1 on a file; MISSED counts the rows not on screen within the time-out).
//   idle FOLDER FEEDS SECONDS
//     nothing changes; prints "idle-figures CPU_MS", the process's CPU time over SECONDS.
//   burst FOLDER FEEDS CHANGES SECONDS CHECK
//     CHANGES inserts, updates and deletes spread evenly over SECONDS; prints "burst-figures
//     LONGEST_GAP_MS" between two ticks of a 10 ms timer of the GUI thread, from the first change
//     until the window shows the stored rows (CHECK 1; the probe fails if it does not within 1.5 s
//     of the last change) or until 1.5 s after the last (CHECK 0).
// Returns the exit code: 1 when a box was shown, the rows shown differ from the stored rows, or
// the probe failed.

int liveProbe(int& argc, char** argv);
