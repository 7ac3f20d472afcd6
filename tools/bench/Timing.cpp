#include "Timing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double timedMs(const std::function<void()>& once)
{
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

std::pair<double, double> medianPairMs(int runs, const std::function<void()>& ours,
                                       const std::function<void()>& raw)
{
    std::vector<double> oursMs;
    std::vector<double> rawMs;
    for (int i = 0; i < runs; ++i) {
        oursMs.push_back(timedMs(ours));
        rawMs.push_back(timedMs(raw));
    }
    return {median(oursMs), median(rawMs)};
}

void report(const char* operation, const QString& size, double ours, double raw)
{
    std::printf("%s %s %.3f %.3f %.2f\n", operation, qPrintable(size), ours, raw, ours / raw);
    std::fflush(stdout);
}
