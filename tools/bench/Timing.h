#pragma once
// Timing and the output line shared by every measurement of the benchmark.

#include <QString>
#include <functional>
#include <utility>

// The median wall times, in milliseconds, of `runs` calls of each of two operations, called in
// turn, so that a change in the machine's load (other programs, the disk's flushing) meets both
// alike.
std::pair<double, double> medianPairMs(int runs, const std::function<void()>& ours,
                                       const std::function<void()>& raw);
// Prints "OPERATION SIZE OURS_MS RAW_MS RATIO" for one measurement.
void report(const char* operation, const QString& size, double ours, double raw);
