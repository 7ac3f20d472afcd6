#pragma once
// Runs this benchmark program again in a child process with the given arguments and returns
// what the child printed, so that a measurement starts from a fresh process (resident memory, a
// GUI application). Throws when the child cannot start or does not end with exit code 0.

#include <QByteArray>
#include <QStringList>

QByteArray runChildProbe(const QStringList& arguments);
