/*
 * Crashes a server under the running window and times how long the teacher grid takes to paint a
 * name changed after the restart. Each run waits for the window's connection to report itself cut
 * off, restarts the server, renames the teacher from outside and handles events until a PaintWatch
 * on the grid sees the new name. Window and waiting share one thread, so the grid can paint only
 * while handleEventsUntil handles events.
 */
#include "ReconnectBench.h"

#include "BenchDatabase.h"
#include "PostgresServer.h"
#include "Probe.h"
#include "ProgramWindows.h"
#include "Timing.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr double kMostMs = 5000;
// Bounds each wait by itself, and a run has two of them.
constexpr qint64 kGiveUpMs = 30000;

// Handles events until `done` holds; false when it did not within kGiveUpMs.
bool handleEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kGiveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Notes when a widget is painted while `shows` holds.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool()> shows) : m_shows(std::move(shows)) {}
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the widget gets the event; returning false lets the painting go
        // on.
        if (event->type() == QEvent::Paint && m_shows())
            painted = true;
        return false;
    }

private:
    std::function<bool()> m_shows;
};

} // namespace

int reconnectBench(int& argc, char** argv)
{
    return runProbe(argc, argv, [&] {
        PostgresServer& server = PostgresServer::shared();
        const QString database = server.createDatabase();
        QTemporaryDir folder;
        const QString file = folder.path() + QStringLiteral("/db.mdb");
        makeBenchDatabase(file, {QStringLiteral("S"), 50, 200, 5000});
        moveToServer(file, server.conninfo(database), folder.path());
        ProgramWindows windows(folder.path());
        windows.show();
        const qint64 teacher = DataModule2->PrepodКод->value().toLongLong();
        QString expected;
        // The teacher keeps being the current row wherever the new name sorts it.
        PaintWatch watch([&] { return Form1->DBGrid2->currentIndex().data() == expected; });
        // A scroll area's painting arrives at its viewport, not at the grid itself.
        Form1->DBGrid2->viewport()->installEventFilter(&watch);
        std::vector<double> times;
        for (int run = 1; run <= kRuns; ++run) {
            server.crash();
            if (!handleEventsUntil([] { return DataModule2->ADOConnection1->cutOff(); }))
                throw std::runtime_error("the window did not notice the server's stop");
            server.start();
            QElapsedTimer back;
            back.start();
            // Each run has a new name and clears the flag before the rename, so an earlier paint
            // cannot count; the watch reads expected by reference.
            expected = QStringLiteral("Переименованный %1").arg(run);
            watch.painted = false;
            server.exec(database,
                        QStringLiteral("UPDATE Преподаватель SET ФИО = '%1' WHERE Код = %2")
                            .arg(expected)
                            .arg(teacher));
            if (!handleEventsUntil([&] { return watch.painted; }))
                throw std::runtime_error("the window did not show the change made meanwhile");
            times.push_back(double(back.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        // Five sorted times make index 2 the median.
        report("reconnect", QStringLiteral("S"), times[times.size() / 2], kMostMs);
    });
}
