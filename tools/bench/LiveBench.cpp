/*
 * Measures how the program follows changes made to its database, by running this executable in
 * child processes and reading the figures they print. measureLive() takes the steps in turn: the
 * delay of a change, the cost of an idle window with the feed on and off, the stall during a burst
 * of changes and, on a server, the delay with many listeners connected. A Probe starts its child
 * when constructed and waits for it in figures(), so the order of those two decides what overlaps.
 */
#include "LiveBench.h"

#include "DatabaseSettings.h"
#include "LoadPeriodChoice.h"
#include "PostgresSqlText.h"
#include "RawFollower.h"
#include "SqliteChangeFeed.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QProcess>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kFeedChanges = 20;
constexpr int kBurstChanges = 1000;
constexpr int kBurstSeconds = 10;
constexpr int kListeners = 50;
// How often the raw follower of a file asks for a change: as often as the program does where
// the file system cannot tell it.
constexpr int kFilePollMs = SqliteChangeFeed::intervalMs;

// One run of `bench --live-probe ...`, its errors passed on to ours.
class Probe {
public:
    // `arguments` after the mode and the folder.
    Probe(const QString& mode, const QString& folder, bool feedsOn, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        QStringList{QStringLiteral("--live-probe"), mode, folder,
                                    feedsOn ? QStringLiteral("on") : QStringLiteral("off")}
                            + arguments);
        if (!m_process.waitForStarted())
            throw std::runtime_error("the live probe did not start");
    }

    // Waits for the end; the numbers of the line that begins with `name`.
    QList<double> figures(const QString& name)
    {
        // Waits without a time limit, so a probe that hangs holds up the whole benchmark.
        m_process.waitForFinished(-1);
        const QString output = QString::fromUtf8(m_process.readAllStandardOutput());
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
            throw std::runtime_error("the live probe failed, having printed: "
                                     + output.trimmed().toStdString());
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // An empty line gives an empty first word here and is passed over, as are lines that
            // begin with another name.
            if (words.value(0) != name)
                continue;
            words.removeFirst();
            QList<double> numbers;
            // A word that is not a number becomes 0 rather than an error.
            for (const QString& word : words)
                numbers.append(word.toDouble());
            return numbers;
        }
        throw std::runtime_error("the live probe printed no " + name.toStdString());
    }

private:
    QProcess m_process;
};

struct FeedFigures {
    double median, worst, rawMedian, rawWorst, serverCpuPerChange;
};

FeedFigures runFeed(const QString& folder, int pollMs)
{
    Probe probe(QStringLiteral("feed"), folder, true,
                {QString::number(kFeedChanges), QString::number(pollMs)});
    const QList<double> n = probe.figures(QStringLiteral("feed-figures"));
    // value() gives 0 for a figure the line lacks, so a short line does not throw.
    return {n.value(0), n.value(1), n.value(2), n.value(3), n.value(4)};
}

// The teacher the main window shows first (the first in name order) and the period it lists.
LoadTarget firstShown(const QString& folder)
{
    const QString conninfo = DatabaseSettings::read(folder).postgresql();
    RawPostgres raw(conninfo);
    RawRows rows;
    // The query is written in SQLite's dialect and translated, so that the order matches the one
    // the main window is described as using.
    raw.fetch(PostgresSqlText::translate(
                  QStringLiteral("SELECT Код FROM Преподаватель ORDER BY ФИО COLLATE RUSSIAN, Код"))
                  .text,
              {}, &rows);
    if (rows.size() == 0)
        throw std::runtime_error("the benchmark database has no teacher");
    return {rows.integer(0, 0), LoadPeriodChoice::remembered()};
}

void measureFanout(const BenchSize& size, const QString& folder, const FeedFigures& alone)
{
    const LoadTarget target = firstShown(folder);
    // The listeners live until this function returns, so they stay connected while the feed below
    // runs, and their counts can be read after it.
    std::vector<std::unique_ptr<RawFollower>> listeners;
    for (int i = 0; i < kListeners; ++i)
        listeners.push_back(std::make_unique<RawFollower>(folder, target, kFilePollMs));
    const FeedFigures crowded = runFeed(folder, kFilePollMs);
    // A listener that missed changes would make the crowded figures look better than they are, so
    // the run fails before anything is reported. More re-reads than the 20 changes are accepted.
    for (const auto& listener : listeners)
        if (listener->reReads() < kFeedChanges)
            throw std::runtime_error("a listener was not told of every change");
    report("fanout", size.name, crowded.median, crowded.rawMedian);
    report("fanout-worst", size.name, crowded.worst, crowded.rawWorst);
    // Unlike the two lines above, this compares the server's CPU per change with 50 listeners
    // against the same figure from the earlier run without them.
    report("fanout-cpu", size.name, crowded.serverCpuPerChange, alone.serverCpuPerChange);
}

} // namespace

LiveOptions LiveOptions::read(const QStringList& arguments)
{
    LiveOptions options;
    options.only = arguments.contains(QStringLiteral("--live-only"));
    const qsizetype idleAt = arguments.indexOf(QStringLiteral("--idle-seconds"));
    // indexOf() gives -1 when the option is absent, and the default then stays.
    if (idleAt > 0) {
        // With nothing after the option, value() gives an empty string and toInt() gives 0, as it
        // does for text that is no number; the check below rejects both.
        options.idleSeconds = arguments.value(idleAt + 1).toInt();
        if (options.idleSeconds <= 0)
            throw std::runtime_error("--idle-seconds takes a number of seconds");
    }
    return options;
}

void measureLive(const BenchSize& size, const QString& folder, bool server,
                 const LiveOptions& options)
{
    if (size.name != QLatin1String("M") && size.name != QLatin1String("L"))
        return;
    const FeedFigures feed = runFeed(folder, kFilePollMs);
    report("feed", size.name, feed.median, feed.rawMedian);
    report("feed-worst", size.name, feed.worst, feed.rawWorst);

    // Both idle windows at once, so that the machine's load meets them alike.
    Probe idleOn(QStringLiteral("idle"), folder, true, {QString::number(options.idleSeconds)});
    // Both children are already running before the first figures() call waits. If that call
    // throws, the QProcess destructors end whichever child is still alive.
    Probe idleOff(QStringLiteral("idle"), folder, false, {QString::number(options.idleSeconds)});
    const double cpuOn = idleOn.figures(QStringLiteral("idle-figures")).value(0);
    const double cpuOff = idleOff.figures(QStringLiteral("idle-figures")).value(0);
    report("idle", size.name, cpuOn, cpuOff);

    // Unlike the idle pair, the bursts run one after the other, because figures() waits for the
    // child before the lambda returns. The feed switch is passed twice, as on or off and as a
    // closing 1 or 0.
    const auto burst = [&](bool feedsOn) {
        Probe probe(QStringLiteral("burst"), folder, feedsOn,
                    {QString::number(kBurstChanges), QString::number(kBurstSeconds),
                     feedsOn ? QStringLiteral("1") : QStringLiteral("0")});
        return probe.figures(QStringLiteral("burst-figures")).value(0);
    };
    const double stallOn = burst(true);
    const double stallOff = burst(false);
    report("burst", size.name, stallOn, stallOff);

    // The fan-out step reads its first teacher over a PostgreSQL connection, so it cannot run on a
    // plain file. `feed` from above serves as its figure without the extra listeners.
    if (server)
        measureFanout(size, folder, feed);
}
