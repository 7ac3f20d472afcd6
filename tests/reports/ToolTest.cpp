// The built tarvelo-report started as a script starts it: its files equal the report code's,
// and each kind of fault gives a message and its exit code (2 for the command line, 1 for data
// and files).

#include "CsvWriter.h"
#include "ReportFiles.h"
#include "ReportsFixture.h"
#include "RunProgram.h"
#include "SmallFileSystem.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class ToolTest : public ReportsFixture {
protected:
    // Runs in the database's folder, so that "db.mdb" is the default file.
    ProgramRun run(const QStringList& arguments) const
    {
        const ProgramRun result = runProgram(
            {.program = QStringLiteral(TARVELO_BINARY_DIR "/tools/report/tarvelo-report"),
             .arguments = arguments,
             .workingFolder = db.folder()});
        EXPECT_TRUE(result.ended) << result.report;
        return result;
    }
    QString path(const QString& name) const { return QDir(db.folder()).filePath(name); }
};

TEST_F(ToolTest, TotalsCsvIsTheReportCodesCsv)
{
    const ProgramRun result =
        run({"--totals", "--year", "2025", "--semester", "1", "--csv", "t.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(ReportFiles::readAll(path("t.csv")),
              CsvWriter::toCsv(totalsTable(TotalsQuery::read(engine(), {2025, 1}))));
}

// The disk full before the first byte: the tool says so in the user's words, naming the file,
// exits 1 and leaves no file, where it once left an empty one and exited 0.
TEST_F(ToolTest, CsvOnAFullDiskFailsAndLeavesNothing)
{
    const SmallFileSystem disk(SmallFileSystem::State::full);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QString csv = disk.path() + QStringLiteral("/t.csv");
    const ProgramRun result = run({"--totals", "--csv", csv});
    EXPECT_EQ(result.exitCode, 1) << result.report;
    EXPECT_TRUE(result.errors.contains(
        QStringLiteral(
            "tarvelo-report: Не удалось записать файл «%1»: на диске не осталось места\n")
            .arg(csv)))
        << result.errors.toStdString();
    EXPECT_EQ(disk.entries(), QStringList());
}

// A teacher whose name a spreadsheet would run: the tool's CSV holds it as text.
TEST_F(ToolTest, CsvHoldsAFormulaAsText)
{
    const qint64 key = db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"),
                                 {QStringLiteral("=HYPERLINK(\"http://example.com\";\"x\")")});
    db.exec(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель) "
                           "VALUES(2030, 1, 1, ?)"),
            {key});
    ASSERT_EQ(run({"--totals", "--year", "2030", "--csv", "g.csv"}).exitCode, 0);
    const std::vector<QStringList> lines =
        ReportFiles::parseCsv(QString::fromUtf8(ReportFiles::readAll(path("g.csv")).mid(3)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1][0], QStringLiteral("'=HYPERLINK(\"http://example.com\";\"x\")"));
}

TEST_F(ToolTest, TeacherSheetAsCsvAndPdfFromAFileNamedOnTheCommandLine)
{
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(QFile::copy(filePath(), copy));
    const ProgramRun result =
        run({"--teacher", "Иванов Пётр", "--csv", "s.csv", "--pdf", "s.pdf", copy});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(ReportFiles::readAll(path("s.csv")),
              CsvWriter::toCsv(loadSheetTable(LoadSheetQuery::read(engine(), load.ivanov, {}))));
    const QString text =
        ReportFiles::popplerOutput(QStringLiteral("pdftotext"), {path("s.pdf"), "-"}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Лист нагрузки")));
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов Пётр")));
    EXPECT_TRUE(text.contains(QStringLiteral(" 288 125 163 "))) << text.toStdString();
}

TEST_F(ToolTest, CheckPassesASoundDatabase)
{
    const ProgramRun result = run({"--check", "db.mdb"});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("исправная"))) << result.output.toStdString();
}

struct FaultCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* message; // part of what is written to stderr
    // Spoils the database file before the run, where the case needs it.
    void (*prepare)(const RawDatabase& db);
};

class ToolFaultTest : public ToolTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ToolFaultTest, SaysWhatIsWrongAndExitsNonZero)
{
    const FaultCase& c = GetParam();
    if (c.prepare)
        c.prepare(db);
    const ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QString::fromUtf8(c.message)))
        << result.errors.toStdString();
    // Nothing is written when the command fails.
    EXPECT_FALSE(QFile::exists(path("out.csv")));
}

void dropColumn(const RawDatabase& db)
{
    // The totals' index holds the column; SQLite drops no column an index holds.
    db.exec(QStringLiteral("DROP INDEX IF EXISTS Тарвело_Сводка"));
    db.exec(QStringLiteral("ALTER TABLE Тарвело DROP COLUMN Проведено"));
}
void dropTable(const RawDatabase& db)
{
    db.exec(QStringLiteral("DROP TABLE Тарвело"));
}
void widenColumn(const RawDatabase& db)
{
    db.exec(QStringLiteral("ALTER TABLE Дисциплина RENAME COLUMN Часы TO Старые;"
                           "ALTER TABLE Дисциплина ADD COLUMN Часы BIGINT"));
}
// Scrambles the pages of the teacher table's index-less data so the integrity check fails.
void corruptPages(const RawDatabase& db)
{
    for (int i = 0; i < 300; ++i)
        db.exec(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"),
                {QString(200, QLatin1Char('x'))});
    db.exec(QStringLiteral("CREATE INDEX ФИО_индекс ON Преподаватель(ФИО)"));
    const qint64 rootPage =
        db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'ФИО_индекс'"))
            .toLongLong();
    const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    QFile file(QDir(db.folder()).filePath(QStringLiteral("db.mdb")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((rootPage - 1) * pageSize + 100);
    file.write(QByteArray(int(pageSize) - 200, '\x5a'));
}

// Overwrites the load table's only page, so reading the load rows fails.
// Overwrites the load rows' pages: the table's and its indexes' (the totals read an index alone).
void damageLoadTable(const RawDatabase& db)
{
    const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    const std::vector<QVariantList> roots =
        db.rows(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE tbl_name = 'Тарвело' "
                               "AND rootpage > 0"));
    QFile file(QDir(db.folder()).filePath(QStringLiteral("db.mdb")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    for (const QVariantList& root : roots) {
        file.seek((root[0].toLongLong() - 1) * pageSize);
        file.write(QByteArray(int(pageSize), '\x5a'));
    }
}

// One case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, ToolFaultTest,
    ::testing::Values(
        FaultCase{"NoAction", {}, 2, "укажите --totals", nullptr},
        FaultCase{"UnknownOption", {"--totals", "--csv", "out.csv", "--colour"}, 2, "неизвестный параметр --colour",
                  nullptr},
        FaultCase{"YearNotANumber", {"--totals", "--year", "прошлый", "--csv", "out.csv"}, 2, "--year", nullptr},
        FaultCase{"SemesterThree", {"--totals", "--semester", "3", "--csv", "out.csv"}, 2, "--semester", nullptr},
        FaultCase{"OptionWithoutValue", {"--totals", "--csv"}, 2, "после --csv нужно значение", nullptr},
        FaultCase{"NoOutputFile", {"--totals"}, 2, "--csv FILE или --pdf FILE", nullptr},
        FaultCase{"TwoActions", {"--totals", "--teacher", "1", "--csv", "out.csv"}, 2, "только одно", nullptr},
        FaultCase{"TwoDatabases", {"--totals", "--csv", "out.csv", "a.mdb", "b.mdb"}, 2, "лишний аргумент", nullptr},
        FaultCase{"MissingFile", {"--totals", "--csv", "out.csv", "nowhere.mdb"}, 1, "не найден", nullptr},
        FaultCase{"NotADatabase", {"--totals", "--csv", "out.csv", "notes.mdb"}, 1, "не является базой данных",
                  [](const RawDatabase& db) {
                      QFile file(db.folder() + QStringLiteral("/notes.mdb"));
                      file.open(QIODevice::WriteOnly);
                      file.write(QByteArray(4096, 'n'));
                  }},
        FaultCase{"NoSuchTeacher", {"--teacher", "Никто", "--csv", "out.csv"}, 1, "Преподаватель «Никто» не найден",
                  nullptr},
        FaultCase{"Namesakes", {"--teacher", "Кузнецов Иван", "--csv", "out.csv"}, 1, "несколько", nullptr},
        FaultCase{"OutputFolderMissing", {"--totals", "--csv", "no-folder/out.csv"}, 1, "Не удалось записать файл",
                  nullptr},
        FaultCase{"OutputIsAFolder", {"--totals", "--csv", "папка"}, 1, "папка»: это папка, а не файл",
                  [](const RawDatabase& db) { QDir(db.folder()).mkdir(QStringLiteral("папка")); }},
        FaultCase{"TotalsMissingColumn", {"--totals", "--csv", "out.csv"}, 1, "В базе данных нет столбца", dropColumn},
        FaultCase{"TotalsDamagedFile", {"--totals", "--csv", "out.csv"}, 1, "повреждён", damageLoadTable},
        FaultCase{"CheckMissingFile", {"--check", "nowhere.mdb"}, 1, "не найден", nullptr},
        FaultCase{"CheckMissingTable", {"--check", "db.mdb"}, 1, "Нет таблицы «Тарвело»", dropTable},
        FaultCase{"CheckMissingColumn", {"--check", "db.mdb"}, 1, "нет столбца «Проведено»", dropColumn},
        FaultCase{"CheckWrongType", {"--check", "db.mdb"}, 1, "неподходящий тип BIGINT", widenColumn},
        FaultCase{"CheckDamagedFile", {"--check", "db.mdb"}, 1, "Проверка целостности", corruptPages},
        FaultCase{"CheckWithReportOptions", {"--check", "db.mdb", "--csv", "out.csv"}, 2, "--check", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
