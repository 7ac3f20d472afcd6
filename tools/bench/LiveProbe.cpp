/*
 * Times how the real windows take in rows that another connection commits, and prints one line of
 * figures per run. liveProbe checks the arguments, brings the windows up inside runProbe, lets
 * them settle and calls the one probe that the mode names. The windows and their data are read on
 * the GUI thread, so the feed and burst probes put the writer on a second thread through
 * runBesideEvents while the event loop goes on; PaintedRowWatch hands the paint times across under
 * a mutex. A failed probe throws, which runProbe turns into exit code 1.
 */
#include "LiveProbe.h"

#include "LoadRowWriter.h"
#include "Probe.h"
#include "ProgramWindows.h"
#include "RawFollower.h"
#include "ServerCpu.h"
#include "TDBGrid.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Also the figure recorded for a row that did not come in time, so a miss raises the median and
// the worst instead of dropping out.
constexpr milliseconds kOnScreenTimeout{5000};
constexpr milliseconds kGapBetweenRows{400};
constexpr milliseconds kSettling{1500};

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the GUI thread's event loop for `duration`.
void runEvents(milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// The time at which the load grid was first painted holding each of its rows. The GUI thread sees
// the paints; the writer's thread waits for the row it added.
class PaintedRowWatch : public QObject {
public:
    explicit PaintedRowWatch(QWidget* viewport) { viewport->installEventFilter(this); }

    // Must run off the GUI thread: blocked there, no paint could arrive to end the wait. If the
    // key was painted before the call, it returns at once with that earlier time.
    std::optional<Clock::time_point> waitPainted(qint64 key, milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_painted.wait_for(lock, timeout, [&] { return m_paintedAt.count(key) > 0; }))
            return std::nullopt;
        return m_paintedAt.at(key);
    }

protected:
    // A paint event is delivered before the widget draws what its model holds at that moment.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const Clock::time_point now = Clock::now();
        const TDataSet& loads = *DataModule2->Tarvelo;
        {
            std::lock_guard lock(m_mutex);
            // emplace leaves a key that is already present alone, so a row keeps the time of its
            // first paint however often the grid is repainted.
            for (int row = 0; row < loads.recordCount(); ++row)
                m_paintedAt.emplace(loads.valueAt(row, DataModule2->TarveloКод).toLongLong(), now);
        }
        m_painted.notify_all();
        return false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_painted;
    std::map<qint64, Clock::time_point> m_paintedAt;
};

// Needs at least one value, which liveProbe ensures by refusing a count below 1. An even count
// gives the upper of the two middle values: 4, 1, 9, 6 sorts to 1, 4, 6, 9 and gives 6.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `work` on a thread of its own while the GUI thread handles events; rethrows its failure.
void runBesideEvents(const std::function<void()>& work)
{
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is carried
            // over and rethrown after the join.
            failure = std::current_exception();
        }
        // Queued, so that work which ends before exec has started still stops the loop: the call
        // waits in the GUI thread's queue until the loop runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

LoadTarget shownTarget()
{
    return {DataModule2->PrepodКод->value().toLongLong(), DataModule2->loadPeriod()};
}

void probeFeed(const QString& folder, int changes, int pollMs)
{
    const LoadTarget target = shownTarget();
    PaintedRowWatch watch(Form1->DBGrid1->viewport());
    LoadRowWriter writer(folder);
    // Connected before the first insert, so its starting point lies before any row it is asked
    // about.
    RawFollower follower(folder, target, pollMs);
    const std::optional<qint64> backend = writer.serverBackendPid();
    std::vector<double> oursMs;
    std::vector<double> rawMs;
    int missed = 0;
    double serverCpu = -1;
    runBesideEvents([&] {
        const double cpuBefore = backend ? serverCpuMs(*backend) : 0;
        for (int i = 0; i < changes; ++i) {
            std::this_thread::sleep_for(kGapBetweenRows);
            const qint64 key = writer.insert(target);
            const Clock::time_point committed = Clock::now();
            const std::optional<Clock::time_point> painted =
                watch.waitPainted(key, kOnScreenTimeout);
            // Waiting for the two in turn favours neither, since both return the moment recorded
            // when it happened: a row the follower read after 30 ms still counts as 30 when the
            // paint took 200.
            const std::optional<Clock::time_point> read = follower.seenAt(key, kOnScreenTimeout);
            if (!painted)
                ++missed;
            oursMs.push_back(painted ? msBetween(committed, *painted)
                                     : double(kOnScreenTimeout.count()));
            rawMs.push_back(read ? msBetween(committed, *read) : double(kOnScreenTimeout.count()));
        }
        // Listeners in other processes finish their re-reads of the last row.
        std::this_thread::sleep_for(kGapBetweenRows);
        if (backend)
            serverCpu = (serverCpuMs(*backend) - cpuBefore) / changes;
    });
    std::printf("feed-figures %.1f %.1f %.1f %.1f %.2f %d\n", median(oursMs),
                *std::max_element(oursMs.begin(), oursMs.end()), median(rawMs),
                *std::max_element(rawMs.begin(), rawMs.end()), serverCpu, missed);
    if (missed > 0)
        throw std::runtime_error(std::to_string(missed) + " new rows were not on screen within "
                                 + std::to_string(kOnScreenTimeout.count()) + " ms");
}

void probeIdle(int seconds)
{
    const double before = processCpuMs();
    runEvents(milliseconds(seconds * 1000));
    std::printf("idle-figures %.1f\n", processCpuMs() - before);
}

// The longest time between two ticks of a 10 ms timer of the GUI thread.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_timer.start();
    }
    double longestMs() const
    {
        // Counts the gap still open too, so a stall that no tick has ended yet is not lost. A GUI
        // thread that is never held up reads about 10 ms, not 0.
        return std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

std::vector<std::pair<qint64, qint64>> shownRows()
{
    const TDataSet& loads = *DataModule2->Tarvelo;
    std::vector<std::pair<qint64, qint64>> rows;
    for (int row = 0; row < loads.recordCount(); ++row) {
        const QVariant conducted = loads.valueAt(row, DataModule2->TarveloProvedeno);
        // The same shape as storedRows, -1 for null and ordered by key, so that the two lists can
        // be compared with ==.
        rows.emplace_back(loads.valueAt(row, DataModule2->TarveloКод).toLongLong(),
                          conducted.isNull() ? -1 : conducted.toLongLong());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Change i of a burst: two of four add a row, one changes the newest added, one deletes the
// oldest added, so every kind meets the window and the teacher ends with more rows.
void burstChange(LoadRowWriter& writer, const LoadTarget& target, int i, std::deque<qint64>& added)
{
    // Changes 0 to 3 add A and B, change B and delete A; 4 to 7 add C and D, change D and delete
    // B. Each round of four leaves one more key queued, so front and back exist whenever they are
    // used, and 1,000 changes leave 250 more rows.
    switch (i % 4) {
    case 0:
    case 1:
        added.push_back(writer.insert(target));
        break;
    case 2:
        writer.setConducted(added.back(), i);
        break;
    default:
        writer.remove(added.front());
        added.pop_front();
        break;
    }
}

void probeBurst(const QString& folder, int changes, int seconds, bool check)
{
    const LoadTarget target = shownTarget();
    LoadRowWriter writer(folder);
    StallMeter stalls;
    const Clock::time_point start = Clock::now();
    const auto spacing = std::chrono::duration<double>(seconds) / changes;
    runBesideEvents([&] {
        std::deque<qint64> added;
        for (int i = 0; i < changes; ++i) {
            // Each change is due at a fixed point from the start: 1,000 in 10 s are 10 ms apart,
            // so change 250 is due at 2.5 s. A slow commit does not shift the schedule; late
            // changes follow without a pause until it is caught up.
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(spacing * i));
            burstChange(writer, target, i, added);
        }
    });
    const double writingMs = msBetween(start, Clock::now());
    const auto stored = writer.storedRows(target);
    bool same = shownRows() == stored && Form1->DBGrid1->model()->rowCount() == int(stored.size());
    QElapsedTimer settling;
    settling.start();
    // With check the loop ends as soon as the window agrees; without it the full 1.5 s pass, so
    // late work of the window is still measured.
    while (settling.elapsed() < kSettling.count() && !(check && same)) {
        runEvents(milliseconds(50));
        same = shownRows() == stored && Form1->DBGrid1->model()->rowCount() == int(stored.size());
    }
    std::printf("burst-figures %.1f\n", stalls.longestMs());
    std::fprintf(stderr, "bench: burst of %d changes written in %.0f ms\n", changes, writingMs);
    if (check && !same)
        throw std::runtime_error("after the burst the window does not show the stored load rows ("
                                 + std::to_string(shownRows().size()) + " shown, "
                                 + std::to_string(stored.size()) + " stored)");
}

} // namespace

int liveProbe(int& argc, char** argv)
{
    if (argc < 6)
        return 2;
    const QByteArray mode = argv[2];
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const bool feedsOn = std::strcmp(argv[4], "off") != 0;
    std::vector<int> numbers;
    for (int i = 5; i < argc; ++i)
        numbers.push_back(std::atoi(argv[i]));
    // Missing numbers become 0: idle with 60 gives 60, 0, 0, and a burst without its last number
    // is not checked.
    numbers.resize(3);
    if (numbers[0] <= 0)
        return 2;
    return runProbe(argc, argv, [&] {
        ProgramWindows windows(folder);
        windows.show();
        Form1->DBGrid1->setFocus();
        if (!feedsOn) {
            DataModule2->ADOConnection1->close();
            DataModule2->ADOConnection1->FollowOthersChanges = false;
            DataModule2->ADOConnection1->open();
        }
        runEvents(kSettling); // start-up's own work is done before anything is measured
        if (mode == "feed")
            probeFeed(folder, numbers[0], numbers[1]);
        else if (mode == "idle")
            probeIdle(numbers[0]);
        else if (mode == "burst")
            probeBurst(folder, numbers[0], numbers[1], numbers[2] == 1);
        else
            throw std::runtime_error("unknown live probe " + mode.toStdString());
        std::fflush(stdout);
    });
}
