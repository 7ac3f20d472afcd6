#pragma once
// The whole benchmark run several times, each run a child process of its own with the same
// arguments but "--runs N", and its lines summed up: each run's output as it printed it, then
// per line (OPERATION and SIZE, in the order of the first run) the median of each figure over
// the runs in the line's usual columns, followed by "range" and each figure's min-max. The
// median RATIO is the median of the runs' ratios. Throws when a run fails, or when the runs do
// not print the same lines.

#include <QStringList>

void printRepeatedRuns(int runs, const QStringList& arguments);
