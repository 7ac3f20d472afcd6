// Next year's load, through the program's own connection on either engine and through newdb as a
// script runs it: every row of the year copied once with no hours conducted, a row the next year
// already has skipped (so a second run copies nothing), other years untouched, and a refused
// copy leaving nothing behind.

#include "CurrentDir.h"
#include "Exception.h"
#include "LoadCarryOver.h"
#include "NewDbRun.h"
#include "RawDatabase.h"
#include "RunProgram.h"
#include "TADOConnection.h"
#include "TempDatabase.h"
#include "TempServerDatabase.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<QVariantList>;

// The load rows of a year as a list to compare, independent of the keys the copies got.
const char* const kYearRows = "SELECT Семестр, Дисциплина, Преподаватель, Проведено FROM Тарвело "
                              "WHERE Год = ? ORDER BY Код";

const char* const kAllRows = "SELECT Код, Год, Семестр, Дисциплина, Преподаватель, Проведено "
                             "FROM Тарвело ORDER BY Код";

// Teachers, disciplines and the load of 2024, 2025 and 2026 with every kind of row: both
// semesters, an empty semester, discipline and teacher, hours conducted, a row twice, and a
// 2026 that already holds one of 2025's rows (with other hours conducted) and one of its own.
struct Department {
    qint64 ivanova = 0;
    qint64 petrov = 0;
    qint64 algebra = 0;
    qint64 physics = 0;

    explicit Department(const RawDatabase& db)
    {
        const QString teacher = QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES (?)");
        ivanova = db.insert(teacher, {QStringLiteral("Иванова")});
        petrov = db.insert(teacher, {QStringLiteral("Петров")});
        const QString discipline =
            QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES (?, ?)");
        algebra = db.insert(discipline, {QStringLiteral("Алгебра"), 72});
        physics = db.insert(discipline, {QStringLiteral("Физика"), 36});
        for (const QVariantList& row : arranged())
            db.insert(QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, "
                                     "Преподаватель, Проведено) VALUES (?, ?, ?, ?, ?)"),
                      row);
    }

    std::vector<QVariantList> arranged() const
    {
        const QVariant none;
        return {
            {2024, 1, algebra, ivanova, 70},   {2025, 1, algebra, ivanova, 72},
            {2025, 2, physics, ivanova, 10},   {2025, 1, physics, petrov, none},
            {2025, none, algebra, petrov, 5},  {2025, 2, none, petrov, none},
            {2025, 1, algebra, none, 3},       {2025, 2, physics, petrov, 1},
            {2025, 2, physics, petrov, 2},     {2026, 1, physics, petrov, 8},
            {2026, 2, algebra, ivanova, none},
        };
    }

    // 2026 after the copy of 2025: its own two rows, then each row of 2025 that it lacked.
    Rows nextYear() const
    {
        const QVariant none;
        return {
            {1, physics, petrov, 8},     {2, algebra, ivanova, none},   {1, algebra, ivanova, none},
            {2, physics, ivanova, none}, {none, algebra, petrov, none}, {2, none, petrov, none},
            {1, algebra, none, none},    {2, physics, petrov, none},    {2, physics, petrov, none},
        };
    }
};

class CarryOverTest : public ::testing::TestWithParam<EngineKind> {
protected:
    CarryOverTest() : m_raw(RawDatabase::make(GetParam())), m_work(m_raw->folder())
    {
        m_connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
        m_connection.open();
    }

    Rows yearRows(int year) const { return m_raw->rows(QString::fromUtf8(kYearRows), {year}); }
    Rows allRows() const { return m_raw->rows(QString::fromUtf8(kAllRows)); }
    CarryOverCount carryOver(int year) { return LoadCarryOver::run(*m_connection.engine(), year); }

    std::unique_ptr<RawDatabase> m_raw;
    CurrentDir m_work;
    TADOConnection m_connection;
};

INSTANTIATE_TEST_SUITE_P(BothEngines, CarryOverTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST_P(CarryOverTest, CopiesEachRowTheNextYearLacksAndNothingTheSecondTime)
{
    const Department department(*m_raw);
    const Rows before2024 = yearRows(2024);
    const Rows before2025 = yearRows(2025);

    const CarryOverCount first = carryOver(2025);
    EXPECT_EQ(first.copied, 7);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(yearRows(2026), department.nextYear());
    EXPECT_EQ(yearRows(2025), before2025);
    EXPECT_EQ(yearRows(2024), before2024);

    const Rows afterFirst = allRows();
    const CarryOverCount second = carryOver(2025);
    EXPECT_EQ(second.copied, 0);
    EXPECT_EQ(second.skipped, 8);
    EXPECT_EQ(allRows(), afterFirst);
}

TEST_P(CarryOverTest, AYearWithoutLoadCopiesNothing)
{
    const Department department(*m_raw);
    const Rows before = allRows();
    const CarryOverCount count = carryOver(2030);
    EXPECT_EQ(count.copied, 0);
    EXPECT_EQ(count.skipped, 0);
    EXPECT_EQ(allRows(), before);
}

// A row whose teacher is gone (stored by another program that checks no references) cannot be
// copied: the copy is refused as a whole, and the rows copied before it go too.
TEST_P(CarryOverTest, ARefusedCopyLeavesTheNextYearAsItWas)
{
    const Department department(*m_raw);
    if (GetParam() == EngineKind::Postgresql)
        m_raw->exec(QStringLiteral("SET session_replication_role = replica"));
    m_raw->insert(QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель) "
                                 "VALUES (2025, 1, ?, 999999)"),
                  {department.algebra});
    const Rows before = allRows();

    EXPECT_THROW(carryOver(2025), Exception);
    EXPECT_EQ(allRows(), before);
    EXPECT_FALSE(m_connection.engine()->inTransaction());
}

const QString kToolSays =
    QStringLiteral("Нагрузка 2025 года перенесена в 2026 год: скопировано строк 1, пропущено 0 "
                   "(уже есть)\n");
const QString kToolSaysAgain =
    QStringLiteral("Нагрузка 2025 года перенесена в 2026 год: скопировано строк 0, пропущено 1 "
                   "(уже есть)\n");

// A script's file with the bare tables (no declared references, no indexes) as well as the
// program's own schema.
class CarryOverFileToolTest : public ::testing::TestWithParam<TempDatabase::Schema> {};

INSTANTIATE_TEST_SUITE_P(Schemas, CarryOverFileToolTest,
                         ::testing::Values(TempDatabase::Schema::ours, TempDatabase::Schema::bare),
                         [](const auto& info) {
                             return info.param == TempDatabase::Schema::ours ? "Ours" : "Bare";
                         });

TEST_P(CarryOverFileToolTest, CopiesAndSaysHowManyOnAFile)
{
    const TempDatabase file(GetParam());
    file.exec(QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Проведено) VALUES (2025, 2, 40)"));

    const ProgramRun first =
        newdb({QStringLiteral("--carry-over"), QStringLiteral("2025"), file.path()});
    ASSERT_TRUE(first.succeeded()) << first.report;
    EXPECT_EQ(first.output, kToolSays);
    const ProgramRun second =
        newdb({QStringLiteral("--carry-over"), QStringLiteral("2025"), file.path()});
    ASSERT_TRUE(second.succeeded()) << second.report;
    EXPECT_EQ(second.output, kToolSaysAgain);
    EXPECT_EQ(file.rows(QStringLiteral("SELECT Год, Семестр, Проведено FROM Тарвело ORDER BY Код")),
              (Rows{{2025, 2, 40}, {2026, 2, QVariant()}}));
}

TEST(CarryOverServerToolTest, CopiesAndSaysHowManyOnAServer)
{
    const TempServerDatabase server;
    server.exec(
        QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Проведено) VALUES (2025, 2, 40)"));

    const QStringList arguments = {QStringLiteral("--carry-over"), QStringLiteral("2025"),
                                   QStringLiteral("--postgresql"), server.conninfo()};
    const ProgramRun first = newdb(arguments);
    ASSERT_TRUE(first.succeeded()) << first.report;
    EXPECT_EQ(first.output, kToolSays);
    const ProgramRun second = newdb(arguments);
    ASSERT_TRUE(second.succeeded()) << second.report;
    EXPECT_EQ(second.output, kToolSaysAgain);
    EXPECT_EQ(
        server.rows(QStringLiteral("SELECT Год, Семестр, Проведено FROM Тарвело ORDER BY Код")),
        (Rows{{2025, 2, 40}, {2026, 2, QVariant()}}));
}

struct RefusedCommandLine {
    const char* what;
    QStringList arguments;
};

class CarryOverCommandLineTest : public ::testing::TestWithParam<RefusedCommandLine> {};

INSTANTIATE_TEST_SUITE_P(
    Refused, CarryOverCommandLineTest,
    ::testing::Values(RefusedCommandLine{"NotAYear", {"--carry-over", "весна", "db.mdb"}},
                      RefusedCommandLine{"NoYear", {"db.mdb", "--carry-over"}},
                      RefusedCommandLine{"NoDatabase", {"--carry-over", "2025"}},
                      RefusedCommandLine{"WithDemoRows",
                                         {"--carry-over", "2025", "db.mdb", "--demo"}},
                      RefusedCommandLine{"TwoFiles", {"--carry-over", "2025", "a.mdb", "b.mdb"}},
                      RefusedCommandLine{"LastYear", {"--carry-over", "2147483647", "db.mdb"}}),
    [](const auto& info) { return info.param.what; });

// A command line that cannot be run changes nothing and exits with 2.
TEST_P(CarryOverCommandLineTest, IsRefusedWithUsage)
{
    const TempDatabase file;
    file.exec(QStringLiteral("INSERT INTO Тарвело (Год) VALUES (2025)"));
    const ProgramRun run =
        runProgram({.program = QStringLiteral(TARVELO_BINARY_DIR "/tools/newdb/newdb"),
                    .arguments = GetParam().arguments,
                    .workingFolder = file.folder()});
    EXPECT_EQ(run.exitCode, 2) << run.report;
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM Тарвело")).toLongLong(), 1);
}

TEST(CarryOverMissingFileTest, IsAFaultOfTheFileAndMakesNone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("нет.mdb"));
    const ProgramRun run = newdb({QStringLiteral("--carry-over"), QStringLiteral("2025"), path});
    EXPECT_EQ(run.exitCode, 1) << run.report;
    EXPECT_FALSE(run.errors.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
