#pragma once
// The teacher switch as the user sees it: the real main window, made offscreen as at start-up,
// takes a Down key in its teacher grid, and the time runs until its load grid has painted the
// next teacher's rows. Next to it the toolkit's floor: a plain QTableView of teachers and one of
// load rows over plain models, the load rows fetched by raw SQLite when the current teacher
// changes, same font, sizes and row height, the same Down key. Both take their keys in turn and
// the time is the thread's CPU time (the machine may be busy with other work).
//
// Needs a GUI application, so it runs in a process of its own, started by the benchmark as
//   bench --gridswitch-probe FOLDER SIZE
// and prints "gridswitch SIZE OURS_MS FLOOR_MS RATIO". Returns the exit code.

int gridSwitchProbe(int& argc, char** argv);
