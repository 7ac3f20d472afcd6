// The totals against sums computed here, row by row, from the stored rows read with another
// program's raw connection: no aggregate of the engine's takes part in the expected figures.
// Every case runs on both engines, which must give the same teachers in the same order.

#include "Engine.h"
#include "ReportTable.h"
#include "ReportsFixture.h"
#include "RussianNames.h"
#include "TotalsQuery.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

struct Expected {
    QString name;
    LoadTotals load;
};

// key -> totals, for the rows of `period`, from the raw rows.
std::map<qint64, Expected> expectedTotals(const RawDatabase& db, const ReportPeriod& period)
{
    std::map<qint64, QString> teachers;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT Код, ФИО FROM Преподаватель")))
        teachers[row[0].toLongLong()] = row[1].toString();
    std::map<qint64, QVariant> hours;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT Код, Часы FROM Дисциплина")))
        hours[row[0].toLongLong()] = row[1];

    std::map<qint64, Expected> expected;
    for (const QVariantList& row : db.rows(QStringLiteral(
             "SELECT Преподаватель, Дисциплина, Год, Семестр, Проведено FROM Тарвело"))) {
        if (period.year && (!row[2].isValid() || row[2].toInt() != *period.year))
            continue;
        if (period.semester && (!row[3].isValid() || row[3].toInt() != *period.semester))
            continue;
        if (!row[0].isValid() || !teachers.count(row[0].toLongLong()))
            continue;
        Expected& teacher = expected[row[0].toLongLong()];
        teacher.name = teachers[row[0].toLongLong()];
        ++teacher.load.rows;
        const bool hasDiscipline = row[1].isValid() && hours.count(row[1].toLongLong());
        if (hasDiscipline)
            teacher.load.hours += hours[row[1].toLongLong()].toLongLong();
        else
            ++teacher.load.withoutDiscipline;
        teacher.load.conducted += row[4].toLongLong();
    }
    return expected;
}

struct PeriodCase {
    const char* name;
    std::optional<int> year;
    std::optional<int> semester;
};

void PrintTo(const PeriodCase& c, std::ostream* out)
{
    *out << c.name;
}

class TotalsTest : public ReportsFixture,
                   public ::testing::WithParamInterface<std::tuple<EngineKind, PeriodCase>> {
protected:
    TotalsTest() : ReportsFixture(std::get<0>(GetParam())) {}
    static ReportPeriod period()
    {
        const PeriodCase& c = std::get<1>(GetParam());
        return {c.year, c.semester};
    }
};

// The years that the stored rows carry, from the raw rows.
std::vector<int> expectedYears(const RawDatabase& db)
{
    std::set<int> years;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT Год FROM Тарвело")))
        if (row[0].isValid())
            years.insert(row[0].toInt());
    return {years.begin(), years.end()};
}

void expectSums(const DepartmentTotals& totals, const std::map<qint64, Expected>& expected)
{
    ASSERT_EQ(totals.teachers.size(), expected.size());
    LoadTotals department;
    for (const TeacherTotals& teacher : totals.teachers) {
        SCOPED_TRACE(teacher.name.toStdString());
        ASSERT_TRUE(expected.count(teacher.key));
        const Expected& want = expected.at(teacher.key);
        EXPECT_EQ(teacher.name, want.name);
        EXPECT_EQ(teacher.load.rows, want.load.rows);
        EXPECT_EQ(teacher.load.hours, want.load.hours);
        EXPECT_EQ(teacher.load.conducted, want.load.conducted);
        EXPECT_EQ(teacher.load.withoutDiscipline, want.load.withoutDiscipline);
        department.rows += want.load.rows;
        department.hours += want.load.hours;
        department.conducted += want.load.conducted;
        department.withoutDiscipline += want.load.withoutDiscipline;
    }
    EXPECT_EQ(totals.sum.rows, department.rows);
    EXPECT_EQ(totals.sum.hours, department.hours);
    EXPECT_EQ(totals.sum.conducted, department.conducted);
    EXPECT_EQ(totals.sum.withoutDiscipline, department.withoutDiscipline);
    EXPECT_EQ(totals.sum.remaining(), department.hours - department.conducted);
}

// Through the program's connection, as the report tool reads, and from one moment's snapshot, as
// the totals window reads.
TEST_P(TotalsTest, EqualTheSumsOfTheStoredRows)
{
    const ReportPeriod period = TotalsTest::period();
    const std::map<qint64, Expected> expected = expectedTotals(db, period);
    {
        SCOPED_TRACE("connection");
        expectSums(TotalsQuery::read(engine(), period), expected);
    }
    SCOPED_TRACE("snapshot");
    const std::unique_ptr<EngineSnapshot> snapshot = engine().snapshot();
    const TotalsMoment moment = TotalsQuery::readMoment(*snapshot, period);
    snapshot->finish();
    expectSums(moment.totals, expected);
    EXPECT_EQ(moment.totals.period.year, period.year);
    EXPECT_EQ(moment.totals.period.semester, period.semester);
    EXPECT_EQ(moment.years, expectedYears(db));
}

// Names in the order a Russian reader expects, on both engines (see RussianNames.h): Ё among the
// Е names, letter case deciding last, digits first and Latin after Cyrillic; a teacher without a
// name comes first, and namesakes follow their keys.
TEST_P(TotalsTest, ListTeachersInRussianNameOrder)
{
    const qint64 nameless =
        db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(NULL)"));
    std::set<qint64> added;
    for (auto name = std::rbegin(kNamesInRussianOrder); name != std::rend(kNamesInRussianOrder);
         ++name) {
        const qint64 key = db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"),
                                     {QString::fromUtf8(*name)});
        added.insert(key);
        db.exec(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Преподаватель) VALUES(?, ?, ?)"),
                {2024, 2, key});
        db.exec(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Преподаватель) VALUES(?, ?, ?)"),
                {2025, 1, key});
    }
    db.exec(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Преподаватель) VALUES(2025, 2, ?)"),
            {nameless});

    const DepartmentTotals totals = TotalsQuery::read(engine(), period());
    QStringList listed;
    std::vector<qint64> keys;
    for (const TeacherTotals& teacher : totals.teachers) {
        keys.push_back(teacher.key);
        if (added.count(teacher.key))
            listed << teacher.name;
    }
    QStringList expected;
    if (expectedTotals(db, period()).count(*added.begin())) {
        for (const char* name : kNamesInRussianOrder)
            expected << QString::fromUtf8(name);
    }
    EXPECT_EQ(listed, expected);

    const auto at = [&](qint64 key) { return std::find(keys.begin(), keys.end(), key); };
    if (at(nameless) != keys.end()) {
        EXPECT_EQ(at(nameless), keys.begin());
    }
    if (at(load.twinA) != keys.end() && at(load.twinB) != keys.end()) {
        EXPECT_LT(at(std::min(load.twinA, load.twinB)), at(std::max(load.twinA, load.twinB)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Periods, TotalsTest,
    ::testing::Combine(::testing::ValuesIn(kBothEngines),
                       ::testing::Values(PeriodCase{"AllYearsBothSemesters", {}, {}},
                                         PeriodCase{"Year2024", 2024, {}},
                                         PeriodCase{"Year2025Semester1", 2025, 1},
                                         PeriodCase{"Year2025Semester2", 2025, 2},
                                         PeriodCase{"AllYearsSemester2", {}, 2},
                                         PeriodCase{"YearWithoutRows", 2030, {}})),
    [](const auto& info) {
        return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

class TotalsCases : public ReportsFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    TotalsCases() : ReportsFixture(GetParam()) {}

    const TeacherTotals& teacher(const DepartmentTotals& totals, qint64 key)
    {
        for (const TeacherTotals& t : totals.teachers)
            if (t.key == key)
                return t;
        throw std::runtime_error("teacher not in the totals");
    }
};

// The figures the fixture was built to hold, spelled out, so that a fault shared by the query
// and the independent sums above still shows.
TEST_P(TotalsCases, HoldTheAwkwardRowsAsIntended)
{
    const DepartmentTotals all = TotalsQuery::read(engine(), {});
    const TeacherTotals& ivanov = teacher(all, load.ivanov);
    EXPECT_EQ(ivanov.load.rows, 6);
    EXPECT_EQ(ivanov.load.hours,
              144 + 72 + 72); // the hourless discipline and the two without add 0
    EXPECT_EQ(ivanov.load.conducted, 100 + 10 + 5 + 3 + 7);
    EXPECT_EQ(ivanov.load.withoutDiscipline, 2);
    EXPECT_EQ(teacher(all, load.petrova).load.remaining(), 144 + 72 - 110);
    EXPECT_EQ(teacher(all, load.huge).load.hours, 6000000000LL);

    const DepartmentTotals semester1 = TotalsQuery::read(engine(), {2025, 1});
    EXPECT_EQ(teacher(semester1, load.petrova).load.remaining(), 72 - 90);
    EXPECT_TRUE(teacher(semester1, load.petrova).load.overrun());
    EXPECT_EQ(teacher(semester1, load.huge).load.hours, 4000000000LL);
}

TEST_P(TotalsCases, LeaveOutTeachersWithoutLoadAndKeepNamesakesApart)
{
    const DepartmentTotals all = TotalsQuery::read(engine(), {});
    for (const TeacherTotals& t : all.teachers)
        EXPECT_NE(t.key, load.idle);
    EXPECT_EQ(teacher(all, load.twinA).load.hours, 72);
    EXPECT_EQ(teacher(all, load.twinB).load.hours, 144);
}

TEST_P(TotalsCases, YearsAreThoseOfTheLoadRows)
{
    EXPECT_EQ(TotalsQuery::years(engine()), (std::vector<int>{2024, 2025}));
}

TEST_P(TotalsCases, TableMarksOverrunRowsAndEndsWithTheDepartmentsSums)
{
    const DepartmentTotals totals = TotalsQuery::read(engine(), {2025, 1});
    const ReportTable table = totalsTable(totals);
    ASSERT_EQ(table.rows.size(), totals.teachers.size());
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const LoadTotals& load = totals.teachers[i].load;
        EXPECT_EQ(table.rows[i].marked, load.remaining() < 0) << i;
        EXPECT_EQ(table.rows[i].cells[4], QString::number(load.remaining())) << i;
        EXPECT_EQ(table.rows[i].cells[6].isEmpty(), load.remaining() >= 0) << i;
    }
    EXPECT_EQ(table.totals.cells[0], QStringLiteral("Итого"));
    EXPECT_EQ(table.totals.cells[2], QString::number(totals.sum.hours));
    EXPECT_EQ(table.headings, QStringList{QStringLiteral("2025 год, 1 семестр")});
}

INSTANTIATE_TEST_SUITE_P(BothEngines, TotalsCases, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

} // namespace

namespace {

// Hours beyond 64 bits in all: the file engine stores such hours, and the totals must refuse to
// show a figure that wrapped or lost its last digits, whether one discipline's hours times its
// rows leave the range or only the teacher's sum of them does.
struct OverflowCase {
    const char* name;
    // Per discipline of the teacher: its hours and its number of load rows.
    std::vector<std::pair<qint64, int>> disciplines;
};

class TotalsOverflow : public ReportsFixture, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(TotalsOverflow, IsRefusedNotShown)
{
    const qint64 teacher =
        db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Сидоров Семён')"));
    for (const auto& [hours, rows] : GetParam().disciplines) {
        const qint64 discipline = db.insert(
            QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Курс', ?)"), {hours});
        for (int row = 0; row < rows; ++row)
            db.exec(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель) "
                                   "VALUES(2031, 1, ?, ?)"),
                    {discipline, teacher});
    }
    EXPECT_THROW(TotalsQuery::read(engine(), {2031, 1}), Exception);
}

constexpr qint64 kQuarterRange = qint64(1) << 61;

INSTANTIATE_TEST_SUITE_P(
    Sqlite, TotalsOverflow,
    ::testing::Values(OverflowCase{"OneDisciplineTimesItsRows", {{kQuarterRange * 3, 2}}},
                      OverflowCase{"SumOfDisciplines",
                                   {{kQuarterRange * 3, 1}, {kQuarterRange * 3, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
