#pragma once
// The newdb tool run as a script runs it; a run that did not end is a failure of the test.

#include "RunProgram.h"

#include <QStringList>

ProgramRun newdb(const QStringList& arguments);
