#pragma once
// The CPU time (user and system) that a PostgreSQL server on this machine has used so far: its
// postmaster and every process the postmaster started (backends, background workers), read from
// /proc. A backend's process id names the server. Processes that have ended no longer count, so
// compare two readings over a time in which the measured connections stay open.

#include <QtGlobal>

double serverCpuMs(qint64 backendPid);
