/*
 * Measures the totals twice: once as reading alone and once through the real window. measureTotals
 * times the program's threaded reading against a LeanTotals, which runs the TotalsQuery statements
 * straight on SQLite or libpq, then starts a child process for the window. That child enters at
 * totalsWindowProbe, which clicks the window open again and again and times both its rows and its
 * answer to a key. Both parts compare the two sides' row counts before they report their own
 * figures.
 */
#include "TotalsBench.h"

#include "ChildProbe.h"
#include "EngineChoice.h"
#include "PostgresSqlText.h"
#include "Probe.h"
#include "ProgramWindows.h"
#include "RawRows.h"
#include "RawSqlite.h"
#include "ReportTable.h"
#include "ReportTableModel.h"
#include "RussianCollation.h"
#include "TADOConnection.h"
#include "Timing.h"
#include "TotalsQuery.h"
#include "TotalsReader.h"
#include "TotalsWindow.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// No raw side exists for the key's answer, so this limit is printed in its column.
constexpr double kAnswerTargetMs = 200;
// The totals statement's columns: key, name, rows, hours, conducted, rows without a discipline,
// and the overflow mark.
constexpr int kTeacherColumns = 7;

// What the lean side reads: the years, and per teacher the key, the name and the four sums.
// The rows keep their buffers' storage from run to run.
struct TotalsRows {
    RawRows years;
    RawRows teachers;
};

// One interface for both engines, so the timing code does not depend on which is in use. An object
// keeps its connection open between reads, and connecting is therefore not timed.
class LeanTotals {
public:
    virtual ~LeanTotals() = default;
    // The years and the totals of `period`, as one moment's state.
    virtual void read(const ReportPeriod& period, TotalsRows& rows) = 0;
};

// The statements are compiled once in the constructor and reused by each read, so the timed part
// only binds, steps and resets.
class LeanSqlite : public LeanTotals {
public:
    explicit LeanSqlite(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK)
            throw std::runtime_error("raw SQLite cannot open the file");
        // The collation is registered before the statements are prepared, since SQLite refuses to
        // prepare SQL that names an unknown one.
        RussianCollation::install(m_db);
        m_years = prepare(TotalsQuery::yearsStatement());
        m_totals = prepare(TotalsQuery::statement());
    }
    ~LeanSqlite() override
    {
        sqlite3_finalize(m_years);
        sqlite3_finalize(m_totals);
        sqlite3_close_v2(m_db);
    }

    void read(const ReportPeriod& period, TotalsRows& rows) override
    {
        // A plain BEGIN starts reading at the first step, here of the years, and holds that state
        // until COMMIT, so the totals cannot include a change saved between the two statements.
        exec("BEGIN");
        rows.years.reset(sqlite3_column_count(m_years));
        while (step(m_years))
            RawSqlite::copyRow(m_years, rows.years);
        // Lets the next read step from the first row again. The reset of m_totals below also
        // matters for bind, which SQLite refuses on a statement still in mid-run.
        sqlite3_reset(m_years);
        bind(1, period.year);
        bind(2, period.semester);
        // The count must equal the statement's own columns, because copyRow adds every column it
        // finds: a difference would shift the cells after the first row.
        rows.teachers.reset(kTeacherColumns);
        while (step(m_totals))
            RawSqlite::copyRow(m_totals, rows.teachers);
        sqlite3_reset(m_totals);
        exec("COMMIT");
    }

private:
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    // True while there is a row and false at the end; any other code throws.
    bool step(sqlite3_stmt* statement)
    {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return rc == SQLITE_ROW;
    }
    // Bindings outlive a reset, so a missing value is bound as NULL rather than left at the last
    // period's.
    void bind(int index, const std::optional<int>& value)
    {
        // The statement names each parameter twice; both places are one parameter.
        if (value)
            sqlite3_bind_int(m_totals, index, *value);
        else
            sqlite3_bind_null(m_totals, index);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_years = nullptr;
    sqlite3_stmt* m_totals = nullptr;
};

// Translates both statements once, in the constructor, but sends their text with every read, so
// the server parses them each time.
class LeanPostgres : public LeanTotals {
public:
    explicit LeanPostgres(const QString& conninfo)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData())),
          m_years(PostgresSqlText::translate(TotalsQuery::yearsStatement()).text.toUtf8()),
          m_totals(PostgresSqlText::translate(TotalsQuery::statement()).text.toUtf8())
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }
    ~LeanPostgres() override { PQfinish(m_conn); }

    void read(const ReportPeriod& period, TotalsRows& rows) override
    {
        // At PostgreSQL's usual level each statement would see its own moment; REPEATABLE READ
        // gives both the snapshot taken by the first.
        command("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        PGresult* years =
            PQexecParams(m_conn, m_years.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        check(years, PGRES_TUPLES_OK);
        rows.years.reset(1);
        for (int row = 0; row < PQntuples(years); ++row)
            rows.years.addInteger(std::strtoll(PQgetvalue(years, row, 0), nullptr, 10));
        PQclear(years);

        // These strings own the digits that values points to and must live until PQexecParams
        // returns. An unset year or semester is sent as NULL.
        const std::string year = period.year ? std::to_string(*period.year) : std::string();
        const std::string semester =
            period.semester ? std::to_string(*period.semester) : std::string();
        const char* values[] = {period.year ? year.c_str() : nullptr,
                                period.semester ? semester.c_str() : nullptr};
        PGresult* totals =
            PQexecParams(m_conn, m_totals.constData(), 2, nullptr, values, nullptr, nullptr, 0);
        check(totals, PGRES_TUPLES_OK);
        rows.teachers.reset(kTeacherColumns);
        for (int row = 0; row < PQntuples(totals); ++row) {
            for (int column = 0; column < kTeacherColumns; ++column) {
                // Null is asked first because PQgetvalue returns an empty string for it, which
                // strtoll would read as 0. Column 1 is the name, the others are whole numbers.
                if (PQgetisnull(totals, row, column))
                    rows.teachers.addNull();
                else if (column == 1)
                    rows.teachers.addText(PQgetvalue(totals, row, column),
                                          size_t(PQgetlength(totals, row, column)));
                else
                    rows.teachers.addInteger(
                        std::strtoll(PQgetvalue(totals, row, column), nullptr, 10));
            }
        }
        PQclear(totals);
        command("COMMIT");
    }

private:
    void command(const char* sql) { check(PQexec(m_conn, sql), PGRES_COMMAND_OK, true); }
    // Reads the status before clearing, since the result is gone afterwards. A failure clears and
    // throws; on success the caller must clear the result itself unless clear is set, as command
    // does.
    void check(PGresult* result, ExecStatusType wanted, bool clear = false)
    {
        const bool ok = PQresultStatus(result) == wanted;
        if (!ok || clear)
            PQclear(result);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }

    PGconn* m_conn;
    QByteArray m_years;
    QByteArray m_totals;
};

// An empty conninfo selects SQLite, which opens db.mdb in the folder, so the file measured on the
// other side must bear that name.
std::unique_ptr<LeanTotals> leanTotals(const QString& folder, const QString& conninfo)
{
    if (conninfo.isEmpty())
        return std::make_unique<LeanSqlite>(folder + QStringLiteral("/db.mdb"));
    return std::make_unique<LeanPostgres>(conninfo);
}

// The window's reading without the window: a snapshot read on a thread of its own, answered on
// this thread's event loop, made into the window's table. `reader` lives as long as the window
// would, across its readings.
size_t readAsTheWindowDoes(TotalsReader& reader, Engine& engine, const ReportPeriod& period)
{
    // The loop is also the context of both connections: they end with it, so a reader used again
    // cannot call lambdas whose captured locals are gone.
    QEventLoop loop;
    size_t rows = 0;
    std::exception_ptr failure;
    QObject::connect(&reader, &TotalsReader::read, &loop, [&](const TotalsMoment& moment) {
        rows = totalsTable(moment.totals).rows.size();
        loop.quit();
    });
    // The error is only stored here and thrown after exec returns, because exceptions may not pass
    // through Qt's event loop.
    QObject::connect(&reader, &TotalsReader::failed, &loop, [&](const std::exception_ptr& error) {
        failure = error;
        loop.quit();
    });
    reader.start(engine, period);
    loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return rows;
}

// Sorts its own copy. The probe uses 9 or 5 runs, so index 4 or 2 is the exact middle.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// sendEvent delivers at once, so whatever the click sets off directly has run when this returns.
// The release names no button as still held.
void sendClick(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Handles events until `done`, for at most a minute. Between events the thread sleeps, as the
// program's event loop does, and leaves the processor to the reading thread.
void waitFor(const std::function<bool()>& done, const char* what)
{
    QElapsedTimer waited;
    waited.start();
    QTimer wake; // the minute is looked at even when no event comes
    wake.start(100);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (waited.elapsed() > 60000)
            throw std::runtime_error(what);
    }
}

struct WindowTimes {
    double rowsMs;
    double answerMs;
};

// One click on "Сводка", timed until the rows are shown; a key typed into the search box right
// after the click tells when the program takes input again.
WindowTimes openTotalsWindow()
{
    // Emptied so that an x found later can only come from this run's key.
    Form1->Edit1->clear();
    QElapsedTimer clock;
    clock.start();
    sendClick(Form1->MainMenu1, Form1->MainMenu1->actionGeometry(Form1->N2).center());
    // Posted rather than sent: the key waits in the queue until events are handled, so a click
    // handler that blocks makes answerMs longer.
    QCoreApplication::postEvent(Form1->Edit1, new QKeyEvent(QEvent::KeyPress, Qt::Key_X,
                                                            Qt::NoModifier, QStringLiteral("x")));
    TotalsWindow* window = Form1->totalsWindow();
    if (!window || !window->isVisible())
        throw std::runtime_error("the click on the menu showed no totals window");
    // -1 stands for no answer yet; the first check that finds the x sets the time, and later
    // checks leave it.
    double answerMs = -1;
    waitFor(
        [&] {
            if (answerMs < 0 && Form1->Edit1->text() == QLatin1String("x"))
                answerMs = double(clock.nsecsElapsed()) / 1e6;
            return answerMs >= 0 && !window->reading();
        },
        "the totals window showed no rows");
    if (window->model().rowCount() == 0)
        throw std::runtime_error("the totals window shows no rows");
    // The table's painting, left for the event loop, is part of showing the rows.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // Read before close, so that closing is not timed.
    const double rowsMs = double(clock.nsecsElapsed()) / 1e6;
    window->close();
    return {rowsMs, answerMs};
}

} // namespace

void measureTotals(const BenchSize& size, const QString& databasePath, const QString& conninfo)
{
    const int runs = size.name == QLatin1String("S") || size.name == QLatin1String("M") ? 9 : 5;
    const QString folder = QFileInfo(databasePath).absolutePath();
    // The folder's tarvelo.conf, when there is one, sends the connection to the server.
    TADOConnection::setEngineOpener(EngineChoice::inFolder(folder));
    TADOConnection connection;
    connection.ConnectionString = QStringLiteral("Data Source=") + databasePath;
    connection.open();
    const ReportPeriod allYears;
    const std::unique_ptr<LeanTotals> raw = leanTotals(folder, conninfo);
    TotalsRows flat;
    size_t ourRows = 0;
    TotalsReader reader;
    const auto [ours, rawMs] = medianPairMs(
        Clock::wall, runs,
        [&] { ourRows = readAsTheWindowDoes(reader, *connection.engine(), allYears); },
        [&] { raw->read(allYears, flat); });
    // Compares the last run's row counts, not the values in them.
    if (ourRows != flat.teachers.size())
        throw std::runtime_error("the totals differ from the raw statements' rows");
    report("totals", size.name, ours, rawMs);

    // The order must match what totalsWindowProbe reads: folder, size and, for a server only,
    // conninfo. With the program's name that makes argc 4 or 5.
    QStringList probe = {QStringLiteral("--totals-window-probe"), folder, size.name};
    if (!conninfo.isEmpty())
        probe << conninfo;
    std::printf("%s", runChildProbe(probe).constData());
    std::fflush(stdout);
}

int totalsWindowProbe(int& argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString size = QString::fromLocal8Bit(argv[3]);
    const QString conninfo = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();
    const int runs = size == QLatin1String("S") || size == QLatin1String("M") ? 9 : 5;
    return runProbe(argc, argv, [&] {
        ProgramWindows windows(folder);
        windows.show();
        const std::unique_ptr<LeanTotals> raw = leanTotals(folder, conninfo);
        TotalsRows flat;
        // The first opening makes the window; the raw side reads the period it shows.
        openTotalsWindow();
        const ReportPeriod period = Form1->totalsWindow()->chosenPeriod();
        std::vector<double> oursMs, rawMs, answerMs;
        // The opening above is not among the times, so making the window does not count.
        for (int run = 0; run < runs; ++run) {
            const WindowTimes times = openTotalsWindow();
            oursMs.push_back(times.rowsMs);
            answerMs.push_back(times.answerMs);
            QElapsedTimer clock;
            clock.start();
            raw->read(period, flat);
            rawMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        // The window's model holds one row more than the raw result: 50 teachers make 51 rows.
        if (size_t(Form1->totalsWindow()->model().rowCount()) != flat.teachers.size() + 1)
            throw std::runtime_error("the window's rows differ from the raw statements'");
        report("totals-window", size, median(oursMs), median(rawMs));
        report("totals-window-input", size, median(answerMs), kAnswerTargetMs);
    });
}
