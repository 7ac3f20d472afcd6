// Measures the program's data operations against raw SQLite doing the same work in the same run:
//   bench [--sizes S,M,L] [--engine postgresql CONNINFO]
// With --engine postgresql the data lives on that server database (its three tables are dropped
// and made anew for each size, so it must be a database for the benchmark alone) and the
// baseline is raw libpq.
// prints "OPERATION SIZE OURS_MS RAW_MS RATIO" per measurement and "memory SIZE MB" (resident
// memory of a fresh process right after making the data module).

#include "BenchDatabase.h"
#include "DatabaseSettings.h"
#include "PostgresConnection.h"
#include "PostgresDatabase.h"
#include "PostgresSqlText.h"
#include "RawPostgres.h"
#include "Dialogs.h"
#include "RawSqlite.h"
#include "TotalsBench.h"
#include "Unit2.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QStringList kSearchLines = {QStringLiteral("SELECT Преподаватель.*"), QStringLiteral("FROM Преподаватель"),
                                  QStringLiteral("WHERE Преподаватель.ФИО LIKE :pattern"),
                                  QStringLiteral("ORDER BY Преподаватель.ФИО;")};
const QString kSearchText = QStringLiteral("иван");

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

// The data module made as at start-up in the current folder; fails loudly on any shown error.
std::unique_ptr<TDataModule2> makeModule()
{
    auto module = std::make_unique<TDataModule2>();
    DataModule2 = module.get();
    module->readStoredForm();
    for (TComponent* component : module->components())
        component->loaded();
    if (!module->Tarvelo->active())
        throw std::runtime_error("the load rows did not open");
    return module;
}

QString loadStatement(qint64 teacher)
{
    return QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы \r\nFROM Тарвело LEFT JOIN Дисциплина ON \r\n"
                          "Дисциплина.Код = Тарвело.Дисциплина \r\nWHERE Преподаватель=%1\r\n")
        .arg(teacher);
}

// `openRaw` connects the baseline; `rawText` turns a statement into the engine's own text, with
// "?" for the embedded engine's parameters.
template <class Raw>
void measure(const BenchSize& size, const std::function<std::unique_ptr<Raw>()>& openRaw,
             const std::function<QString(const QString&)>& rawText)
{
    const int runs = size.name == QLatin1String("L") ? 5 : 9;

    const QString teachersText =
        rawText(QStringLiteral("SELECT Преподаватель.*\r\nFROM Преподаватель\r\nORDER BY Преподаватель.ФИО;\r\n"));
    const QString disciplinesText =
        rawText(QStringLiteral("SELECT Дисциплина.*\r\nFROM Дисциплина\r\nORDER BY Дисциплина.Дисциплина;\r\n"));
    const double startupOurs = medianMs(runs, [] { makeModule(); });
    const double startupRaw = medianMs(runs, [&] {
        const std::unique_ptr<Raw> raw = openRaw();
        std::vector<std::vector<typename Raw::Value>> teachers;
        raw->fetch(teachersText, {}, &teachers);
        raw->fetch(disciplinesText);
        raw->fetch(rawText(loadStatement(std::get<long long>(teachers.front().front()))));
    });
    report("startup", size.name, startupOurs, startupRaw);

    std::unique_ptr<TDataModule2> module = makeModule();
    const std::unique_ptr<Raw> rawConnection = openRaw();
    Raw& raw = *rawConnection;
    TADOQuery& teachers = *module->Prepod;
    std::vector<qint64> visited;
    const double switchOurs = medianMs(41, [&] {
        teachers.next();
        visited.push_back(module->PrepodКод->value().toLongLong());
    });
    size_t next = 0;
    const double switchRaw =
        medianMs(41, [&] { raw.fetch(rawText(loadStatement(visited[next++ % visited.size()]))); });
    report("switch", size.name, switchOurs, switchRaw);

    const double searchOurs = medianMs(runs, [&] {
        teachers.SQL.setText(kSearchLines);
        teachers.setParameter(QStringLiteral("pattern"), QLatin1Char('%') + kSearchText + QLatin1Char('%'));
        teachers.open();
    });
    const QString searchText =
        rawText(kSearchLines.join(QStringLiteral("\r\n")).replace(QStringLiteral(":pattern"), QStringLiteral("?")));
    const double searchRaw = medianMs(
        runs, [&] { raw.fetch(searchText, {QLatin1Char('%') + kSearchText + QLatin1Char('%')}); });
    report("search", size.name, searchOurs, searchRaw);

    int conducted = 0;
    const double postOurs = medianMs(runs, [&] {
        module->Tarvelo->edit();
        module->TarveloProvedeno->setValue(++conducted);
        module->Tarvelo->post();
    });
    // The same optimistic update the program makes: the changed column, the key and every
    // original value of the row's own table.
    QVariantList original;
    for (TField* field : {static_cast<TField*>(module->TarveloКод), static_cast<TField*>(module->TarveloГод),
                          static_cast<TField*>(module->TarveloСеместр), static_cast<TField*>(module->TarveloДисциплина),
                          static_cast<TField*>(module->TarveloПреподаватель)})
        original.append(field->value());
    const QString postText = rawText(QStringLiteral(
        "UPDATE \"Тарвело\" SET \"Проведено\"=? WHERE \"Код\"=? AND \"Код\" IS NOT DISTINCT FROM ? AND "
        "\"Год\" IS NOT DISTINCT FROM ? AND \"Семестр\" IS NOT DISTINCT FROM ? AND "
        "\"Дисциплина\" IS NOT DISTINCT FROM ? AND \"Преподаватель\" IS NOT DISTINCT FROM ? AND "
        "\"Проведено\" IS NOT DISTINCT FROM ?"));
    const double postRaw = medianMs(runs, [&] {
        QVariantList values = {conducted + 1, original[0]};
        values += original;
        values.append(conducted++);
        raw.execute(postText, values);
    });
    report("post", size.name, postOurs, postRaw);
}

// The benchmark's rows on the server in place of the file's, and a tarvelo.conf that sends the
// program there.
void moveToServer(const QString& file, const QString& conninfo, const QString& folder)
{
    {
        PostgresConnection server(conninfo);
        server.executeScript(QStringLiteral("DROP TABLE IF EXISTS Тарвело, Дисциплина, Преподаватель"));
    }
    PostgresDatabase::create(conninfo, std::nullopt, file);
    QFile settings(folder + QLatin1Char('/') + DatabaseSettings::fileName());
    if (!settings.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write tarvelo.conf");
    settings.write("[database]\npostgresql=\"" + conninfo.toUtf8() + "\"\n");
}

// Run in a child process so that the figure holds only what start-up itself keeps.
int memoryProbe(const QString& folder)
{
    QDir::setCurrent(folder);
    std::unique_ptr<TDataModule2> module = makeModule();
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return static_cast<int>(line.mid(6).trimmed().split(' ').front().toLongLong() / 1024);
    return -1;
}

void reportMemory(const BenchSize& size, const QString& folder, const char* self)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        execl(self, self, "--memory-probe", folder.toUtf8().constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[64] = {};
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the memory probe failed");
    std::printf("memory %s %s", qPrintable(size.name), buffer);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RecordingDialogs dialogs;
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QLatin1String("--memory-probe")) {
            std::printf("%d\n", memoryProbe(args[2]));
            return dialogs.boxes.empty() ? 0 : 1;
        }
        QStringList wanted = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
        const qsizetype sizesAt = args.indexOf(QStringLiteral("--sizes"));
        if (sizesAt > 0 && sizesAt + 1 < args.size())
            wanted = args[sizesAt + 1].split(QLatin1Char(','));
        const std::vector<BenchSize> sizes = {{QStringLiteral("S"), 50, 200, 5000},
                                              {QStringLiteral("M"), 2000, 2000, 200000},
                                              {QStringLiteral("L"), 20000, 5000, 2000000}};
        QString conninfo;
        const qsizetype engineAt = args.indexOf(QStringLiteral("--engine"));
        if (engineAt > 0) {
            if (engineAt + 2 >= args.size() || args[engineAt + 1] != QLatin1String("postgresql"))
                throw std::runtime_error("usage: bench [--sizes S,M,L] [--engine postgresql CONNINFO]");
            conninfo = args[engineAt + 2];
        }
        std::printf("OPERATION SIZE OURS_MS RAW_MS RATIO\n");
        for (const BenchSize& size : sizes) {
            if (!wanted.contains(size.name))
                continue;
            QTemporaryDir folder;
            const QString file = folder.path() + QStringLiteral("/db.mdb");
            makeBenchDatabase(file, size);
            if (!conninfo.isEmpty())
                moveToServer(file, conninfo, folder.path());
            reportMemory(size, folder.path(), argv[0]);
            QDir::setCurrent(folder.path());
            if (conninfo.isEmpty()) {
                measure<RawSqlite>(
                    size, [&] { return std::make_unique<RawSqlite>(file); }, [](const QString& text) { return text; });
                measureTotals(size, file);
            } else {
                measure<RawPostgres>(
                    size, [&] { return std::make_unique<RawPostgres>(conninfo); },
                    [](const QString& text) { return PostgresSqlText::translate(text).text; });
            }
            QDir::setCurrent(QDir::tempPath());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
    for (const QString& text : dialogs.texts())
        std::fprintf(stderr, "bench: an error was shown: %s\n", qPrintable(text));
    return dialogs.boxes.empty() ? 0 : 1;
}
