#pragma once
// Timing and the output line shared by every measurement of the benchmark.

#include <QString>
#include <functional>
#include <utility>

// What a measurement counts: the time on the wall, or the CPU time of this thread (user and
// system), which other programs on a busy machine do not swing. Work that only computes and
// reads from the page cache is measured on the thread's clock; a save, whose cost is the disk's
// flush, and anything a server does, on the wall.
enum class Clock { wall, threadCpu };

// The median times, in milliseconds, of the program's side and of its raw counterpart.
struct PairMs {
    double ours = 0;
    double raw = 0;
};

// Both clocks of one measurement.
struct PairTimes {
    PairMs wall;
    PairMs threadCpu;

    const PairMs& on(Clock clock) const { return clock == Clock::wall ? wall : threadCpu; }
};

// `runs` calls of each of two operations, called in turn (which one first alternating), so that a
// change in the machine's load meets both alike; each call timed on both clocks.
PairTimes medianPairTimes(int runs, const std::function<void()>& ours,
                          const std::function<void()>& raw);
// The same on one clock.
std::pair<double, double> medianPairMs(Clock clock, int runs, const std::function<void()>& ours,
                                       const std::function<void()>& raw);
// The thread's CPU time so far, in milliseconds.
double threadCpuMs();
// Prints "OPERATION SIZE OURS_MS RAW_MS RATIO" for one measurement.
void report(const char* operation, const QString& size, double ours, double raw);
// Prints the line on `shown`'s clock; with `cpuBeside`, followed by "cpu OURS_MS RAW_MS RATIO"
// on the thread's CPU clock (what this process itself spent, without a server's share).
void report(const char* operation, const QString& size, const PairTimes& times, Clock shown,
            bool cpuBeside);
