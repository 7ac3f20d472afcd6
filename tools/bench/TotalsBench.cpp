#include "TotalsBench.h"

#include "RawSqlite.h"
#include "ReportTable.h"
#include "TADOConnection.h"
#include "TotalsQuery.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// The benchmark's load rows run over the years 2020 to 2026.
constexpr int kYear = 2023;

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

} // namespace

void measureTotals(const BenchSize& size, const QString& databasePath)
{
    const int runs = size.name == QLatin1String("L") ? 5 : 9;
    TADOConnection connection;
    connection.ConnectionString = QStringLiteral("Data Source=") + databasePath;
    connection.open();
    ReportPeriod period;
    period.year = kYear;
    size_t ourRows = 0;
    const double ours = medianMs(runs, [&] {
        ourRows = totalsTable(TotalsQuery::read(*connection.engine(), period)).rows.size();
    });

    RawSqlite raw(databasePath);
    const QString statement = TotalsQuery::statement();
    size_t rawRows = 0;
    const double rawMs = medianMs(runs, [&] {
        rawRows = raw.fetch(statement, {kYear, QVariant()});
    });
    if (ourRows != rawRows)
        throw std::runtime_error("the totals differ from the raw statement's rows");
    std::printf("totals %s %.3f %.3f %.2f\n", qPrintable(size.name), ours, rawMs, ours / rawMs);
    std::fflush(stdout);
}
