#pragma once
// Timing and the output line shared by every measurement of the benchmark.

#include <QString>
#include <functional>

// The median wall time of `runs` calls of `once`, in milliseconds.
double medianMs(int runs, const std::function<void()>& once);
// Prints "OPERATION SIZE OURS_MS RAW_MS RATIO" for one measurement.
void report(const char* operation, const QString& size, double ours, double raw);
