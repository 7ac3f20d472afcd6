#include "Timing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double timedMs(Clock clock, const std::function<void()>& once)
{
    if (clock == Clock::threadCpu) {
        const double start = threadCpuMs();
        once();
        return threadCpuMs() - start;
    }
    QElapsedTimer timer;
    timer.start();
    once();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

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

std::pair<double, double> medianPairMs(Clock clock, int runs, const std::function<void()>& ours,
                                       const std::function<void()>& raw)
{
    std::vector<double> oursMs;
    std::vector<double> rawMs;
    for (int i = 0; i < runs; ++i) {
        oursMs.push_back(timedMs(clock, ours));
        rawMs.push_back(timedMs(clock, raw));
    }
    return {median(oursMs), median(rawMs)};
}

void report(const char* operation, const QString& size, double ours, double raw)
{
    std::printf("%s %s %.3f %.3f %.2f\n", operation, qPrintable(size), ours, raw, ours / raw);
    std::fflush(stdout);
}
