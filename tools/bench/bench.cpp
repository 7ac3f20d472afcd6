// Measures the program's data operations against raw SQLite doing the same work in the same run:
//   bench [--sizes S,M,L]
// prints "OPERATION SIZE OURS_MS RAW_MS RATIO" per measurement and "memory SIZE MB" (resident
// memory of a fresh process right after making the data module).

#include "BenchDatabase.h"
#include "Dialogs.h"
#include "RawSqlite.h"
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

void measure(const BenchSize& size, const QString& folder)
{
    const QString path = folder + QStringLiteral("/db.mdb");
    const int runs = size.name == QLatin1String("L") ? 5 : 9;

    const double startupOurs = medianMs(runs, [] { makeModule(); });
    const double startupRaw = medianMs(runs, [&] {
        RawSqlite raw(path);
        std::vector<std::vector<RawSqlite::Value>> teachers;
        raw.fetch(QStringLiteral("SELECT Преподаватель.*\r\nFROM Преподаватель\r\nORDER BY Преподаватель.ФИО;\r\n"), {},
                  &teachers);
        raw.fetch(QStringLiteral("SELECT Дисциплина.*\r\nFROM Дисциплина\r\nORDER BY Дисциплина.Дисциплина;\r\n"));
        raw.fetch(loadStatement(std::get<long long>(teachers.front().front())));
    });
    report("startup", size.name, startupOurs, startupRaw);

    std::unique_ptr<TDataModule2> module = makeModule();
    RawSqlite raw(path);
    TADOQuery& teachers = *module->Prepod;
    std::vector<qint64> visited;
    const double switchOurs = medianMs(41, [&] {
        teachers.next();
        visited.push_back(module->PrepodКод->value().toLongLong());
    });
    size_t next = 0;
    const double switchRaw = medianMs(41, [&] { raw.fetch(loadStatement(visited[next++ % visited.size()])); });
    report("switch", size.name, switchOurs, switchRaw);

    const double searchOurs = medianMs(runs, [&] {
        teachers.SQL.setText(kSearchLines);
        teachers.setParameter(QStringLiteral("pattern"), QLatin1Char('%') + kSearchText + QLatin1Char('%'));
        teachers.open();
    });
    QString searchText = kSearchLines.join(QStringLiteral("\r\n"));
    const double searchRaw = medianMs(runs, [&] {
        raw.fetch(searchText.replace(QStringLiteral(":pattern"), QStringLiteral("?")),
                  {QLatin1Char('%') + kSearchText + QLatin1Char('%')});
    });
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
    const double postRaw = medianMs(runs, [&] {
        QVariantList values = {conducted + 1, original[0]};
        values += original;
        values.append(conducted++);
        raw.execute(QStringLiteral("UPDATE \"Тарвело\" SET \"Проведено\"=? WHERE \"Код\"=? AND \"Код\" IS ? AND "
                                   "\"Год\" IS ? AND \"Семестр\" IS ? AND \"Дисциплина\" IS ? AND "
                                   "\"Преподаватель\" IS ? AND \"Проведено\" IS ?"),
                    values);
    });
    report("post", size.name, postOurs, postRaw);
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
        std::printf("OPERATION SIZE OURS_MS RAW_MS RATIO\n");
        for (const BenchSize& size : sizes) {
            if (!wanted.contains(size.name))
                continue;
            QTemporaryDir folder;
            makeBenchDatabase(folder.path() + QStringLiteral("/db.mdb"), size);
            reportMemory(size, folder.path(), QCoreApplication::applicationFilePath().toLocal8Bit().constData());
            QDir::setCurrent(folder.path());
            measure(size, folder.path());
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
