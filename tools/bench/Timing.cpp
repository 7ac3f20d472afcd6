#include "Timing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

double medianMs(int runs, const std::function<void()>& once)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        once();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* operation, const QString& size, double ours, double raw)
{
    std::printf("%s %s %.3f %.3f %.2f\n", operation, qPrintable(size), ours, raw, ours / raw);
    std::fflush(stdout);
}
