// The links between tables come from the statement's own join, however it is written.

#include "JoinLinks.h"

#include <gtest/gtest.h>

namespace {

// The name becomes the last part of the test's name, so GoogleTest needs it unique within the list
// and made of letters and digits, without spaces.
struct JoinCase {
    const char* name;
    const char* sql;
    JoinLink expected;
};

// GoogleTest finds this overload by the parameter's type and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const JoinCase& joinCase, std::ostream* out)
{
    *out << joinCase.name;
}

class JoinLinksTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinLinksTest, FindsTheTablesAndColumnsOfTheJoin)
{
    const std::vector<JoinLink> links = JoinLinks::parse(QString::fromUtf8(GetParam().sql));
    // Fatal on purpose: the checks below index links[0], which an empty result does not have.
    ASSERT_EQ(links.size(), 1u);
    const JoinLink& expected = GetParam().expected;
    EXPECT_EQ(links[0].leftTable, expected.leftTable);
    EXPECT_EQ(links[0].leftColumn, expected.leftColumn);
    EXPECT_EQ(links[0].rightTable, expected.rightTable);
    EXPECT_EQ(links[0].rightColumn, expected.rightColumn);
}

// Left and right are the sides of the equals sign, not of the JOIN: "Тарвело LEFT JOIN Дисциплина"
// still gives Дисциплина.Код as the left side, because the ON condition names it first.
const JoinLink kLoadToDiscipline{"Дисциплина", "Код", "Тарвело", "Дисциплина"};

INSTANTIATE_TEST_SUITE_P(
    Statements, JoinLinksTest,
    ::testing::Values(
        JoinCase{"LeftJoinOnLines",
                 "SELECT Тарвело.*, Дисциплина.Часы \r\nFROM Тарвело LEFT JOIN Дисциплина ON \r\n"
                 "Дисциплина.Код = Тарвело.Дисциплина \r\nWHERE Преподаватель=12",
                 kLoadToDiscipline},
        JoinCase{"InnerJoin",
                 "SELECT Тарвело.*, Дисциплина.Часы FROM Дисциплина INNER JOIN Тарвело ON "
                 "Дисциплина.Код = Тарвело.Дисциплина;",
                 kLoadToDiscipline},
        JoinCase{
            "Aliases",
            "select t.*, d.Часы from Тарвело as t left join Дисциплина d on d.Код=t.Дисциплина",
            kLoadToDiscipline},
        JoinCase{
            "Quoted",
            R"(SELECT * FROM "Тарвело" JOIN [Дисциплина] ON "Дисциплина"."Код" = "Тарвело"."Дисциплина")",
            kLoadToDiscipline}),
    [](const auto& info) { return std::string(info.param.name); });

// Dotted names in the SELECT list and in ORDER BY must not be taken for a link.
TEST(JoinLinksWithoutJoin, AStatementWithoutJoinHasNoLinks)
{
    EXPECT_TRUE(
        JoinLinks::parse(
            QStringLiteral("SELECT Дисциплина.* FROM Дисциплина ORDER BY Дисциплина.Дисциплина;"))
            .empty());
}

} // namespace
