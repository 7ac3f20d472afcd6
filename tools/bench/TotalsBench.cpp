#include "TotalsBench.h"

#include "PostgresSqlText.h"
#include "RawPostgres.h"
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

void measureTotals(const BenchSize& size, const QString& databasePath, const QString& conninfo)
{
    const int runs = size.name == QLatin1String("L") ? 5 : 9;
    // The working folder's tarvelo.conf, when there is one, sends the connection to the server.
    TADOConnection connection;
    connection.ConnectionString = QStringLiteral("Data Source=") + databasePath;
    connection.open();
    ReportPeriod period;
    period.year = kYear;
    size_t ourRows = 0;
    const double ours = medianMs(runs, [&] {
        ourRows = totalsTable(TotalsQuery::read(*connection.engine(), period)).rows.size();
    });

    const QVariantList values = {kYear, QVariant()};
    size_t rawRows = 0;
    double rawMs = 0;
    if (conninfo.isEmpty()) {
        RawSqlite raw(databasePath);
        rawMs = medianMs(runs, [&] { rawRows = raw.fetch(TotalsQuery::statement(), values); });
    } else {
        RawPostgres raw(conninfo);
        const QString statement = PostgresSqlText::translate(TotalsQuery::statement()).text;
        rawMs = medianMs(runs, [&] { rawRows = raw.fetch(statement, values); });
    }
    if (ourRows != rawRows)
        throw std::runtime_error("the totals differ from the raw statement's rows");
    std::printf("totals %s %.3f %.3f %.2f\n", qPrintable(size.name), ours, rawMs, ours / rawMs);
    std::fflush(stdout);
}
