/*
 * Sets up a GUI application without a screen, opens the folder's database and hands two closures
 * to medianPairTimes, one writing a PDF and one a CSV. Both get their table from the same lambda,
 * so each timed run includes a fresh query. The folder and the engine opener are set before the
 * connection opens, and the peak memory is read last, when both sides have run.
 */
#include "PdfBench.h"

#include "CsvWriter.h"
#include "EngineChoice.h"
#include "Exception.h"
#include "ReportDocument.h"
#include "TADOConnection.h"
#include "Timing.h"
#include "TotalsQuery.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

// The peak resident memory of this process, in MB.
long peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line holds a number in kB after its name, so 204800 kB gives 200.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return static_cast<long>(line.mid(6).trimmed().split(' ').front().toLongLong() / 1024);
    return -1;
}

} // namespace

int pdfProbe(int& argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString size = QString::fromLocal8Bit(argv[3]);
    // On a server both sides wait for its answers: the wall clock, the CPU beside it.
    const bool onServer = argc == 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Makes db.mdb and the two output files, all given as relative names, resolve in the folder.
    QDir::setCurrent(folder);
    TADOConnection::setEngineOpener(EngineChoice::inFolder(folder));
    try {
        TADOConnection connection;
        connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
        connection.open();
        const ReportLetterhead letterhead = {QStringLiteral("Кафедра прикладной математики"),
                                             QDate::currentDate()};
        const auto totals = [&] {
            return totalsTable(TotalsQuery::read(*connection.engine(), ReportPeriod()));
        };
        // Size L gets 3 runs of each side, every other size 5.
        const int runs = size == QLatin1String("L") ? 3 : 5;
        const PairTimes times = medianPairTimes(
            runs,
            [&] { ReportDocument::writePdf(totals(), letterhead, QStringLiteral("totals.pdf")); },
            [&] { CsvWriter::write(totals(), QStringLiteral("totals.csv")); });
        report("pdf", size, times, onServer ? Clock::wall : Clock::threadCpu, onServer);
        std::printf("memory-pdf %s %ld\n", qPrintable(size), peakMemoryMb());
        return 0;
    } catch (const Exception& error) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error.message()));
    }
    return 1;
}
