#pragma once
// The line "reconnect": how soon an idle copy shows what changed while its server was away, once
// the server accepts connections again. Run as "bench --reconnect-only": it makes a throwaway
// PostgreSQL cluster of its own with the S database, shows the real main window offscreen on it,
// and five times stops the server at once (as a crash does), waits until the window knows it is
// cut off, starts the server again and, as soon as it accepts connections, renames the current
// teacher from another connection. OURS_MS is the median time from the server accepting
// connections to the teacher grid painting the new name; RAW_MS the 5000 ms it may take at most.
// The cluster is stopped at the end. Returns the exit code: 1 when a box was shown or a run did
// not show the name within 30 s.

int reconnectBench(int& argc, char** argv);
