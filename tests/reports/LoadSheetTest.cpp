// One teacher's sheet: the rows in stored order with their discipline's hours, empty values kept
// empty, and the teacher found by key or full name; alike on both engines.

#include "LoadSheetQuery.h"
#include "ReportError.h"
#include "ReportTable.h"
#include "ReportsFixture.h"

#include <tuple>

namespace {

// The engine kind goes to the base in the constructor, as the fixture creates and fills its
// database there; each test on each engine therefore starts from a fresh one.
class LoadSheetTest : public ReportsFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    LoadSheetTest() : ReportsFixture(GetParam()) {}
};

TEST_P(LoadSheetTest, RowsInStoredOrderWithEmptyValuesKeptEmpty)
{
    const LoadSheet sheet = LoadSheetQuery::read(engine(), load.ivanov, {});
    EXPECT_EQ(sheet.teacherName, QStringLiteral("Иванов Пётр"));
    ASSERT_EQ(sheet.rows.size(), 6u);
    // The 2025 semester 2 row stands before another of semester 1, so sorting by period would fail
    // here. The sixth cell is hours less conducted with an empty value counted as 0: 144 - 100 =
    // 44, but 0 - 10 = -10 for a row without a discipline.
    const std::vector<QStringList> expected = {
        {"2024", "1", "Математический анализ", "144", "100", "44", ""},
        {"2024", "2", "Физика", "72", "", "72", ""},
        {"2025", "1", "", "", "10", "-10", "сверх плана"},
        {"2025", "2", "", "", "5", "-5", "сверх плана"},
        {"2025", "1", "Факультатив", "", "3", "-3", "сверх плана"},
        {"2025", "", "Физика", "72", "7", "65", ""},
    };
    const ReportTable table = loadSheetTable(sheet);
    ASSERT_EQ(table.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(table.rows[i].cells, expected[i]) << i;
    // Hours are 144 + 72 + 72 = 288, conducted 100 + 10 + 5 + 3 + 7 = 125, leaving 163.
    // Факультатив lacks hours but is a discipline, so only two rows count as without one.
    EXPECT_EQ(table.totals.cells,
              (QStringList{"Итого", "", "строк: 6, без дисциплины: 2", "288", "125", "163", ""}));
    EXPECT_EQ(table.headings, (QStringList{"Иванов Пётр", "все годы, оба семестра"}));
}

TEST_P(LoadSheetTest, PeriodNarrowsTheRows)
{
    const LoadSheet sheet = LoadSheetQuery::read(engine(), load.ivanov, {2025, 1});
    // The 2025 row with an empty semester is left out, so conducted is 10 + 3 = 13. Neither
    // remaining row has hours to add.
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_EQ(sheet.sum.conducted, 13);
    EXPECT_EQ(sheet.sum.hours, 0);
    EXPECT_EQ(sheet.sum.withoutDiscipline, 1);
}

TEST_P(LoadSheetTest, UnknownKeyIsAnError)
{
    EXPECT_THROW(LoadSheetQuery::read(engine(), 4242, {}), EReportError);
}

struct FindCase {
    const char* name;
    QString text;
    // A pointer to member, because the cases are built before any fixture has a database and so
    // before the keys exist.
    qint64 AwkwardLoad::*expected; // nullptr: not found or not one teacher
    const char* message;
};

void PrintTo(const FindCase& c, std::ostream* out)
{
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LoadSheetTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

class FindTeacherTest : public ReportsFixture,
                        public ::testing::WithParamInterface<std::tuple<EngineKind, FindCase>> {
protected:
    FindTeacherTest() : ReportsFixture(std::get<0>(GetParam())) {}
};

TEST_P(FindTeacherTest, ByKeyOrFullName)
{
    const FindCase& c = std::get<1>(GetParam());
    // Keys are assigned by the engine; "%key" stands for Петрова's.
    QString text = c.text;
    // Texts without the placeholder pass through unchanged.
    text.replace(QStringLiteral("%key"), QString::number(load.petrova));
    if (c.expected) {
        EXPECT_EQ(LoadSheetQuery::findTeacher(engine(), text), load.*c.expected);
        return;
    }
    // Caught by hand rather than with EXPECT_THROW because the message matters too: it tells an
    // unknown teacher from namesakes. FAIL returns from the test, so a lookup that finds someone
    // cannot pass.
    try {
        LoadSheetQuery::findTeacher(engine(), text);
        FAIL() << "no error";
    } catch (const EReportError& error) {
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.message)))
            << error.message().toStdString();
    }
}

// One case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTeacherTest,
    ::testing::Combine(::testing::ValuesIn(kBothEngines), ::testing::Values(
                      FindCase{"Key", "%key", &AwkwardLoad::petrova, ""},
                      FindCase{"FullName", "Иванов Пётр", &AwkwardLoad::ivanov, ""},
                      FindCase{"NameWithQuotes", "Сидоров; \"младший\"", &AwkwardLoad::quoted, ""},
                      FindCase{"PartOfName", "Иванов", nullptr, "не найден"},
                      FindCase{"UnknownKey", "4242", nullptr, "не найден"},
                      FindCase{"SqlInName", "x' OR 1=1 --", nullptr, "не найден"},
                      FindCase{"Namesakes", "Кузнецов Иван", nullptr, "несколько"})),
    [](const auto& info) {
        // Test names must be unique and without spaces, hence the engine's name joined to the
        // case's short name instead of its text.
        return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });
// clang-format on

} // namespace
