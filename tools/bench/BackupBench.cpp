/*
 * Times the program's database copy against SQLite's own backup, and a start with today's backup
 * file removed against one after makeIfDue. measureCopy alternates both copies in this process,
 * while measureFirstStart runs child probes and parses the milliseconds that startupProbe prints.
 * Both pass medians to report, the measured case before its baseline.
 */
#include "BackupBench.h"

#include "BackupAfterShow.h"
#include "ChildProbe.h"
#include "CopyOfDatabase.h"
#include "DailyBackup.h"
#include "Probe.h"
#include "ProgramWindows.h"
#include "TADOConnection.h"
#include "Timing.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// Copies all pages in a single step (-1). The result code is taken before the handles are
// released, and the throw comes last, so a failed copy closes both connections too.
void rawBackup(const QString& source, const QString& target)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(source.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(target.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(to);
    sqlite3_backup_finish(backup);
    sqlite3_close(to);
    sqlite3_close(from);
    if (rc != SQLITE_DONE)
        throw std::runtime_error("the raw backup failed");
}

// Counts the paint events of one widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        // False lets the event go on to the widget, which therefore still paints.
        return false;
    }

private:
    int m_paints = 0;
};

// Sorts its own copy and needs at least one value. The run counts used here are odd, so the index
// is the true middle: 9 / 2 = 4, the fifth of nine.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

void measureCopy(const BenchSize& size, const QString& file)
{
    const int runs = size.name == QLatin1String("L") ? 5 : 9;
    const QString ourCopy = file + QStringLiteral(".ours-copy");
    const QString rawCopy = file + QStringLiteral(".raw-copy");
    TADOConnection connection;
    connection.ConnectionString = QStringLiteral("Data Source=") + file;
    connection.open();
    std::vector<double> ours;
    std::vector<double> raw;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(ourCopy);
        QElapsedTimer clock;
        clock.start();
        {
            // The block ends before the clock is read, so preparing the copy, waiting for it and
            // destroying the object all count. Deleting the old file does not, for either copy.
            BackgroundCopy copy(CopyOfDatabase::prepare(connection, ourCopy), [] {});
            while (copy.running())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            copy.rethrowFailure();
        }
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        QFile::remove(rawCopy);
        clock.start();
        rawBackup(file, rawCopy);
        raw.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QFile::remove(ourCopy);
    QFile::remove(rawCopy);
    report("copy", size.name, median(ours), median(raw));
}

void measureFirstStart(const BenchSize& size, const QString& folder)
{
    const int runs = size.name == QLatin1String("L") || size.name == QLatin1String("XL") ? 5 : 9;
    const DailyBackup backups(folder + QStringLiteral("/db.mdb"));
    const QString today = backups.fileFor(QDate::currentDate());
    const QStringList probe = {QStringLiteral("--startup-probe"), folder};
    std::vector<double> first;
    std::vector<double> later;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(today);
        first.push_back(runChildProbe(probe).trimmed().toDouble());
        // Runs outside both timings, so the second probe does not depend on what the first child
        // left behind.
        DailyBackup(folder + QStringLiteral("/db.mdb")).makeIfDue(QDate::currentDate());
        later.push_back(runChildProbe(probe).trimmed().toDouble());
    }
    // Removes the whole backup folder, copies of other days included, so `folder` must not hold
    // backups that matter.
    QDir(backups.folder()).removeRecursively();
    report("startup-first", size.name, median(first), median(later));
}

int startupProbe(int& argc, char** argv)
{
    // Started before anything else, so the time includes the set-up in runProbe and the making of
    // the windows, but not the loading of the process.
    QElapsedTimer clock;
    clock.start();
    if (argc != 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    return runProbe(argc, argv, [&] {
        const ProgramWindows windows(folder);
        // As the main program starts the day's backup.
        const BackupAfterShow backup(Form1);
        // Installed before show(), so the first paint cannot be missed.
        const PaintCount painted(Form1);
        Form1->show();
        while (painted.paints() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Answering: an event posted now is handled.
        bool answered = false;
        // The timer fires only once control is back in the event loop, so work that blocks the
        // loop after the first paint lengthens the result.
        QTimer::singleShot(0, [&answered] { answered = true; });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    });
}
