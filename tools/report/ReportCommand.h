#pragma once
// Carries out a parsed tarvelo-report command line with the report code the windows use.

#include "ReportOptions.h"

#include <QTextStream>

// Writes what was made, or the faults found, to `out`; errors to `err`. Returns the exit code:
// 0 done, 1 a failure of the data or of a file.
int runReportCommand(const ReportOptions& options, QTextStream& out, QTextStream& err);
