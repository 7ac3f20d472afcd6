// Measures the program's data operations against raw SQLite doing the same work in the same run:
//   bench [--sizes S,M,L,H,XL] [--engine postgresql CONNINFO] [--runs N] [--totals-only]
// prints "OPERATION SIZE OURS_MS RAW_MS RATIO" per measurement and "memory SIZE MB" (resident
// memory of a fresh process once the program's main window is shown offscreen with its rows as
// at start-up; for H, after moving to the teacher with the very large load). Size H is the L file
// plus that one teacher. Sizes other than H also print the totals as PDF against the same totals
// as CSV ("pdf", "memory-pdf"; see PdfBench.h). Size XL (50,000 teachers, 10,000,000 load rows),
// measured only when asked for and on a file only, prints the totals lines and startup-first;
// --totals-only prints those lines alone at every size (the totals lines alone on a server).
// With --engine postgresql the data lives on that server database (its three tables are dropped
// and made anew for each size, so it must be a database for the benchmark alone), the baseline
// is raw libpq, and every line is timed on the wall clock with the CPU figures beside it; sizes
// S, M and L are measured there. --runs N repeats the whole measurement N times (see
// RepeatedRuns.h).
// The live lines (LiveBench.h) come first at M and L; --live-only prints them alone.
// --reconnect-only prints the line "reconnect" alone, on a server of its own (ReconnectBench.h).

#include "BackupBench.h"
#include "BenchDatabase.h"
#include "BoxCatcher.h"
#include "ChildProbe.h"
#include "EngineChoice.h"
#include "ErrorDisplaySink.h"
#include "GridSwitch.h"
#include "LiveBench.h"
#include "LiveProbe.h"
#include "PdfBench.h"
#include "PostgresSqlText.h"
#include "Probe.h"
#include "ProgramWindows.h"
#include "RawPostgres.h"
#include "RawSqlite.h"
#include "ReconnectBench.h"
#include "RepeatedRuns.h"
#include "RoundTrips.h"
#include "Timing.h"
#include "TotalsBench.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

const QStringList kSearchLines = {
    QStringLiteral("SELECT Преподаватель.*"), QStringLiteral("FROM Преподаватель"),
    QStringLiteral("WHERE Преподаватель.ФИО LIKE :pattern"),
    QStringLiteral("ORDER BY Преподаватель.ФИО COLLATE RUSSIAN, Преподаватель.Код;")};
const QString kSearchText = QStringLiteral("иван");

// The data module made as at start-up in the current folder; fails loudly on any shown error.
std::unique_ptr<TDataModule2> makeModule()
{
    TADOConnection::setEngineOpener(EngineChoice::inFolder(QDir::currentPath()));
    auto module = std::make_unique<TDataModule2>();
    DataModule2 = module.get();
    module->readStoredForm();
    for (TComponent* component : module->components())
        component->loaded();
    if (!module->Tarvelo->active())
        throw std::runtime_error("the load rows did not open");
    return module;
}

QString loadStatement(const QString& teacher)
{
    return QStringLiteral(
               "SELECT Тарвело.*, Дисциплина.Часы \r\nFROM Тарвело LEFT JOIN Дисциплина ON \r\n"
               "Дисциплина.Код = Тарвело.Дисциплина \r\nWHERE Преподаватель=%1\r\n")
        .arg(teacher);
}

// How the baseline is reached: `openRaw` connects it; `rawText` turns a statement into the
// engine's own text, with "?" for the embedded engine's parameters. On a server every line is
// timed on the wall clock, the thread's CPU time printed beside it.
template <class Raw>
struct RawSide {
    std::function<std::unique_ptr<Raw>()> openRaw;
    std::function<QString(const QString&)> rawText;
    bool onServer = false;

    Clock readsClock() const { return onServer ? Clock::wall : Clock::threadCpu; }
};

// Each operation and its raw counterpart take turns (see medianPairTimes); reads are timed on
// the thread's CPU clock on a file, the save on the wall (see Clock). The baseline binds the
// teacher's key as a parameter of a statement translated once, where the program writes the key
// into its statement's text each time. A search, as in the program, lists the teachers found
// and then the first one's load rows.
template <class Raw>
void measure(const BenchSize& size, const RawSide<Raw>& side)
{
    const int runs = size.name == QLatin1String("L") ? 5 : 9;
    const auto& rawText = side.rawText;
    const auto print = [&](const char* operation, const PairTimes& times, Clock clock) {
        report(operation, size.name, times, clock, side.onServer);
    };

    const QString teachersText =
        rawText(QStringLiteral("SELECT Преподаватель.*\r\nFROM Преподаватель\r\nORDER BY "
                               "Преподаватель.ФИО COLLATE RUSSIAN, "
                               "Преподаватель.Код;\r\n"));
    const QString disciplinesText = rawText(QStringLiteral(
        "SELECT Дисциплина.*\r\nFROM Дисциплина\r\nORDER BY Дисциплина.Дисциплина COLLATE RUSSIAN, "
        "Дисциплина.Код;\r\n"));
    const QString loadText = rawText(loadStatement(QStringLiteral("?")));
    print("startup",
          medianPairTimes(
              runs, [] { makeModule(); },
              [&] {
                  const std::unique_ptr<Raw> raw = side.openRaw();
                  RawRows teachers;
                  raw->fetch(teachersText, {}, &teachers);
                  raw->fetch(disciplinesText);
                  raw->fetch(loadText, {teachers.integer(0, 0)});
              }),
          side.readsClock());

    std::unique_ptr<TDataModule2> module = makeModule();
    const std::unique_ptr<Raw> rawConnection = side.openRaw();
    Raw& raw = *rawConnection;
    TADOQuery& teachers = *module->Prepod;
    // The raw session reads what the program's read at its start before either is timed. A
    // server process that has only ever read teachers' loads grows its heap for the join's table
    // of disciplines and gives it back to the system on every read (112 brk calls in ten reads at
    // L, against 3 once it has read the discipline list), which made the program's switch look
    // up to four times faster than raw libpq.
    {
        RawRows list;
        raw.fetch(teachersText, {}, &list);
        raw.fetch(disciplinesText);
        raw.fetch(loadText, {list.integer(0, 0)});
    }
    print("switch",
          medianPairTimes(
              41, [&] { teachers.next(); },
              [&] { raw.fetch(loadText, {module->PrepodКод->value().toLongLong()}); }),
          side.readsClock());

    QString searchText = kSearchLines.join(QStringLiteral("\r\n"));
    searchText = rawText(searchText.replace(QStringLiteral(":pattern"), QStringLiteral("?")));
    print("search",
          medianPairTimes(
              runs, [&] { module->findTeachers(kSearchText); },
              [&] {
                  RawRows found;
                  raw.fetch(searchText, {QLatin1Char('%') + kSearchText + QLatin1Char('%')},
                            &found);
                  if (found.size() > 0)
                      raw.fetch(loadText, {found.integer(0, 0)});
              }),
          side.readsClock());

    // Raw SQLite makes the same optimistic update the program makes (the changed column, the key
    // and every original value of the row's own table) on the next load row, so that the two do
    // not meet on one row.
    TDataSet& loads = *module->Tarvelo;
    if (loads.recordCount() < 2)
        throw std::runtime_error("the first teacher found has fewer than two load rows");
    QVariantList original;
    for (const char* name : {"Код", "Год", "Семестр", "Дисциплина", "Преподаватель"})
        original.append(loads.valueAt(1, loads.fieldByName(QString::fromUtf8(name))));
    qint64 rawConducted = loads.valueAt(1, module->TarveloProvedeno).toLongLong();
    const QString postText = rawText(QStringLiteral(
        "UPDATE \"Тарвело\" SET \"Проведено\"=? WHERE \"Код\"=? AND \"Код\" IS NOT DISTINCT FROM ? "
        "AND "
        "\"Год\" IS NOT DISTINCT FROM ? AND \"Семестр\" IS NOT DISTINCT FROM ? AND "
        "\"Дисциплина\" IS NOT DISTINCT FROM ? AND \"Преподаватель\" IS NOT DISTINCT FROM ? AND "
        "\"Проведено\" IS NOT DISTINCT FROM ?"));
    int conducted = 0;
    // A save costs about a millisecond: as many turns as a switch, so that one slow flush of the
    // disk or the server does not move the median.
    print("post",
          medianPairTimes(
              41,
              [&] {
                  loads.edit();
                  module->TarveloProvedeno->setValue(++conducted);
                  loads.post();
              },
              [&] {
                  QVariantList values = {rawConducted + 1, original[0]};
                  values += original;
                  values.append(rawConducted++);
                  if (raw.execute(postText, values) != 1)
                      throw std::runtime_error("the raw update changed no row");
              }),
          Clock::wall);
}

// The row of the teacher with the given key in the teacher list.
int teacherRow(TADOQuery& teachers, qint64 key)
{
    for (int row = 0; row < teachers.recordCount(); ++row)
        if (teachers.valueAt(row, teachers.fieldByName(QStringLiteral("Код"))).toLongLong() == key)
            return row;
    throw std::runtime_error("the heavy teacher is not in the list");
}

// Size H: to the teacher with the very large load and back to a neighbour, so that both the
// reading and the freeing of the large result count, against raw SQLite fetching (and freeing)
// the same two results.
void measureHeavySwitch(const BenchSize& size, const QString& folder, qint64 heavyTeacher)
{
    std::unique_ptr<TDataModule2> module = makeModule();
    TADOQuery& teachers = *module->Prepod;
    const int heavyRow = teacherRow(teachers, heavyTeacher);
    const int neighbourRow = heavyRow > 0 ? heavyRow - 1 : heavyRow + 1;
    teachers.moveTo(neighbourRow);
    const qint64 neighbour = module->PrepodКод->value().toLongLong();
    RawSqlite raw(folder + QStringLiteral("/db.mdb"));
    const QString loadText = loadStatement(QStringLiteral("?"));
    const PairTimes times = medianPairTimes(
        5,
        [&] {
            teachers.moveTo(heavyRow);
            teachers.moveTo(neighbourRow);
        },
        [&] {
            raw.fetch(loadText, {heavyTeacher});
            raw.fetch(loadText, {neighbour});
        });
    report("switch", size.name, times, Clock::threadCpu, false);
}

// The resident memory of this process, in MB.
int residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return static_cast<int>(line.mid(6).trimmed().split(' ').front().toLongLong() / 1024);
    return -1;
}

// Run in a child process as "--memory-probe FOLDER [TEACHER]", so that the figure holds what the
// program holds once its main window is shown with its rows as at start-up, and with a teacher
// key, once it has moved to that teacher and shown that teacher's load rows.
int memoryProbe(int& argc, char** argv)
{
    if (argc < 3 || argc > 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString teacher = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    return runProbe(argc, argv, [&] {
        ProgramWindows windows(folder);
        windows.show();
        if (!teacher.isEmpty()) {
            DataModule2->Prepod->moveTo(teacherRow(*DataModule2->Prepod, teacher.toLongLong()));
            ProgramWindows::settle();
        }
        std::printf("%d\n", residentMb());
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--gridswitch-probe") == 0)
        return gridSwitchProbe(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--pdf-probe") == 0)
        return pdfProbe(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--startup-probe") == 0)
        return startupProbe(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--live-probe") == 0)
        return liveProbe(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--totals-window-probe") == 0)
        return totalsWindowProbe(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--reconnect-only") == 0)
        return reconnectBench(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--memory-probe") == 0)
        return memoryProbe(argc, argv);
    QCoreApplication app(argc, argv);
    BoxCatcher dialogs;
    installErrorDisplaySink(); // the data module's errors become boxes, which fail the run
    const QStringList args = app.arguments();
    try {
        const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
        if (runsAt > 0) {
            QStringList once = args.mid(1);
            once.remove(runsAt - 1, std::min<qsizetype>(2, once.size() - runsAt + 1));
            printRepeatedRuns(args.value(runsAt + 1).toInt(), once);
            return 0;
        }
        QStringList wanted = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                              QStringLiteral("H")};
        const qsizetype sizesAt = args.indexOf(QStringLiteral("--sizes"));
        if (sizesAt > 0 && sizesAt + 1 < args.size())
            wanted = args[sizesAt + 1].split(QLatin1Char(','));
        QString conninfo;
        const qsizetype engineAt = args.indexOf(QStringLiteral("--engine"));
        if (engineAt > 0) {
            if (engineAt + 2 >= args.size() || args[engineAt + 1] != QLatin1String("postgresql"))
                throw std::runtime_error(
                    "usage: bench [--sizes S,M,L,H,XL] [--engine postgresql CONNINFO] [--runs N] "
                    "[--totals-only]");
            conninfo = args[engineAt + 2];
            wanted.removeAll(QStringLiteral("H"));
            wanted.removeAll(QStringLiteral("XL"));
        }
        const LiveOptions live = LiveOptions::read(args);
        const bool totalsOnly = args.contains(QStringLiteral("--totals-only"));
        constexpr int kHeavyTeacherRows = 200000;
        const std::vector<BenchSize> sizes = {{QStringLiteral("S"), 50, 200, 5000},
                                              {QStringLiteral("M"), 2000, 2000, 200000},
                                              {QStringLiteral("L"), 20000, 5000, 2000000},
                                              {QStringLiteral("H"), 20000, 5000, 2000000},
                                              {QStringLiteral("XL"), 50000, 10000, 10000000}};
        std::printf("OPERATION SIZE OURS_MS RAW_MS RATIO\n");
        for (const BenchSize& size : sizes) {
            if (!wanted.contains(size.name))
                continue;
            QTemporaryDir folder;
            const QString file = folder.path() + QStringLiteral("/db.mdb");
            makeBenchDatabase(file, size);
            const bool heavy = size.name == QLatin1String("H");
            QStringList memoryArgs = {QStringLiteral("--memory-probe"), folder.path()};
            qint64 heavyTeacher = 0;
            if (heavy) {
                heavyTeacher = addHeavyTeacher(file, kHeavyTeacherRows);
                memoryArgs << QString::number(heavyTeacher);
            }
            if (!conninfo.isEmpty())
                moveToServer(file, conninfo, folder.path());
            if (totalsOnly || size.name == QLatin1String("XL")) {
                QDir::setCurrent(folder.path());
                measureTotals(size, file, conninfo);
                if (conninfo.isEmpty())
                    measureFirstStart(size, folder.path());
                QDir::setCurrent(QDir::tempPath());
                continue;
            }
            measureLive(size, folder.path(), !conninfo.isEmpty(), live);
            if (live.only)
                continue;
            std::printf("memory %s %s", qPrintable(size.name),
                        runChildProbe(memoryArgs).constData());
            std::fflush(stdout);
            QDir::setCurrent(folder.path());
            if (heavy) {
                measureHeavySwitch(size, folder.path(), heavyTeacher);
            } else if (!conninfo.isEmpty()) {
                measure<RawPostgres>(size, {[&] { return std::make_unique<RawPostgres>(conninfo); },
                                            [](const QString& text) {
                                                return PostgresSqlText::translate(text).text;
                                            },
                                            true});
                reportRoundTrips(size, makeModule, kSearchText);
                measureTotals(size, file, conninfo);
            } else {
                measure<RawSqlite>(size, {[&] { return std::make_unique<RawSqlite>(file); },
                                          [](const QString& text) { return text; }, false});
                std::printf("%s", runChildProbe({QStringLiteral("--gridswitch-probe"),
                                                 folder.path(), size.name})
                                      .constData());
                std::fflush(stdout);
                measureTotals(size, file);
                measureCopy(size, file);
                measureFirstStart(size, folder.path());
            }
            if (!heavy) {
                QStringList pdfArgs = {QStringLiteral("--pdf-probe"), folder.path(), size.name};
                if (!conninfo.isEmpty())
                    pdfArgs << QStringLiteral("server");
                std::printf("%s", runChildProbe(pdfArgs).constData());
                std::fflush(stdout);
            }
            QDir::setCurrent(QDir::tempPath());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
    for (const QString& text : dialogs.texts())
        std::fprintf(stderr, "bench: an error was shown: %s\n", qPrintable(text));
    return dialogs.texts().isEmpty() ? 0 : 1;
}
