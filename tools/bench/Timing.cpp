/*
 * Times two operations against each other and prints the results as lines of figures.
 * medianPairTimes runs both sides in each round and records wall and CPU time for every call;
 * medianPairMs keeps one clock of that, and the report functions turn either form into a line.
 * There must be at least one run, as the median needs a time to pick.
 */
#include "Timing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Sorts its own copy; with an even count it picks the upper middle, index 2 of 4.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

PairTimes medianPairTimes(int runs, const std::function<void()>& ours,
                          const std::function<void()>& raw)
{
    // Index 0 is ours and 1 is raw, here and in cpu and sides.
    std::vector<double> wall[2];
    std::vector<double> cpu[2];
    const std::function<void()>* sides[2] = {&ours, &raw};
    for (int i = 0; i < runs; ++i) {
        // Which side goes first alternates, so that neither always meets what the other left
        // behind (a cache it warmed, a server still busy with its last statement).
        for (const int side : {i % 2, 1 - i % 2}) {
            QElapsedTimer timer;
            // The CPU clock is read outside the wall timer, so its cost does not count as wall
            // time.
            const double cpuStart = threadCpuMs();
            timer.start();
            (*sides[side])();
            wall[side].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            cpu[side].push_back(threadCpuMs() - cpuStart);
        }
    }
    // The four medians are taken separately and may come from different runs.
    return {{median(wall[0]), median(wall[1])}, {median(cpu[0]), median(cpu[1])}};
}

std::pair<double, double> medianPairMs(Clock clock, int runs, const std::function<void()>& ours,
                                       const std::function<void()>& raw)
{
    // on() returns a reference into the temporary PairTimes, so its result is copied before that
    // is destroyed.
    const PairMs times = medianPairTimes(runs, ours, raw).on(clock);
    return {times.ours, times.raw};
}

void report(const char* operation, const QString& size, double ours, double raw)
{
    std::printf("%s %s %.3f %.3f %.2f\n", operation, qPrintable(size), ours, raw, ours / raw);
    std::fflush(stdout);
}

void report(const char* operation, const QString& size, const PairTimes& times, Clock shown,
            bool cpuBeside)
{
    const PairMs& main = times.on(shown);
    std::printf("%s %s %.3f %.3f %.2f", operation, qPrintable(size), main.ours, main.raw,
                main.ours / main.raw);
    if (cpuBeside)
        std::printf(" cpu %.3f %.3f %.2f", times.threadCpu.ours, times.threadCpu.raw,
                    times.threadCpu.ours / times.threadCpu.raw);
    std::printf("\n");
    std::fflush(stdout);
}
