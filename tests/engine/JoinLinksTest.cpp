// The links between tables come from the statement's own join, however it is written.

#include "JoinLinks.h"

#include <gtest/gtest.h>

namespace {

// One row of the case tables below: a statement and the one link that must come out of it. The
// strings are held as bare pointers, so they have to outlive the test registration, which string
// literals do.
struct JoinCase {
    // Becomes the last part of the test's name through the lambdas below, so it may hold only
    // letters, digits and underscores and must be unique within its instantiation.
    const char* name;
    const char* sql;
    // In every case the left side is the operand written before "=" in the ON condition, whichever
    // table FROM names first, with aliases resolved to table names and quotes removed.
    JoinLink expected;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// JoinCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const JoinCase& joinCase, std::ostream* out)
{
    *out << joinCase.name;
}

class JoinLinksTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinLinksTest, FindsTheTablesAndColumnsOfTheJoin)
{
    const std::vector<JoinLink> links = JoinLinks::parse(QString::fromUtf8(GetParam().sql));
    // Stops the test before links[0] would be read from an empty vector. It also fails when a join
    // inside a literal or comment is counted as a second link.
    ASSERT_EQ(links.size(), 1u);
    const JoinLink& expected = GetParam().expected;
    EXPECT_EQ(links[0].leftTable, expected.leftTable);
    EXPECT_EQ(links[0].leftColumn, expected.leftColumn);
    EXPECT_EQ(links[0].rightTable, expected.rightTable);
    EXPECT_EQ(links[0].rightColumn, expected.rightColumn);
}

// "Дисциплина" is both a table and a column of "Тарвело": the first value is the table, the last
// the column that refers to its "Код".
const JoinLink kLoadToDiscipline{"Дисциплина", "Код", "Тарвело", "Дисциплина"};

// The same link written with line breaks inside the condition, with the tables in the other order
// and a closing semicolon, in lower case with aliases, and with both quoting styles. In "Aliases",
// d.Код=t.Дисциплина must give Дисциплина.Код and Тарвело.Дисциплина, although one alias follows
// "as" and the other does not.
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

// Text that only looks like a join: literals and comments name no table, and a quoted name is
// one name whatever it holds.
INSTANTIATE_TEST_SUITE_P(
    Misleading, JoinLinksTest,
    ::testing::Values(
        JoinCase{"JoinInALiteral",
                 "SELECT Тарвело.*, 'Нагрузка JOIN Кафедра ON Кафедра.Код = Нагрузка.Кафедра' "
                 "FROM Тарвело JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина",
                 kLoadToDiscipline},
        JoinCase{"AliasInALiteral",
                 "SELECT t.* FROM Тарвело t JOIN Дисциплина d ON d.Код = t.Дисциплина "
                 "WHERE d.Название <> 'FROM Кафедра t'",
                 kLoadToDiscipline},
        JoinCase{"JoinInALineComment",
                 "SELECT * FROM Тарвело -- JOIN Кафедра ON Кафедра.Код = Тарвело.Кафедра\n"
                 "JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина",
                 kLoadToDiscipline},
        JoinCase{"JoinInABlockComment",
                 "SELECT * FROM Тарвело /* LEFT JOIN Кафедра k\nON k.Код = Тарвело.Кафедра */ "
                 "JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина",
                 kLoadToDiscipline},
        JoinCase{"CommentsBetweenTheNames",
                 "SELECT * FROM Тарвело t JOIN /* справочник */ Дисциплина d ON d.Код -- ключ\n"
                 "= t.Дисциплина",
                 kLoadToDiscipline},
        JoinCase{"AliasOfTheJoinedTable",
                 "SELECT * FROM Тарвело JOIN Дисциплина d ON d.Код = Тарвело.Дисциплина",
                 kLoadToDiscipline},
        JoinCase{
            "QuotedNamesWithSpaces",
            R"(SELECT * FROM "Учебный план" p JOIN [Вид занятий] v ON v.[Код вида] = p."Вид занятий")",
            {"Вид занятий", "Код вида", "Учебный план", "Вид занятий"}},
        JoinCase{
            "QuotedNameWithADoubledQuote",
            R"(SELECT * FROM "План ""А""" JOIN Дисциплина ON Дисциплина.Код = "План ""А"""."Дисциплина")",
            {"Дисциплина", "Код", "План \"А\"", "Дисциплина"}},
        JoinCase{"BracketQuotedAliases",
                 "SELECT * FROM Тарвело AS [t 1] JOIN Дисциплина [d] ON [d].Код = [t 1].Дисциплина",
                 kLoadToDiscipline}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoJoinCase {
    const char* name;
    const char* sql;
};

void PrintTo(const NoJoinCase& noJoinCase, std::ostream* out)
{
    *out << noJoinCase.name;
}

// A fixture of its own, because a parameterized suite has a single parameter type and these cases
// carry no expected link.
class WithoutJoinTest : public ::testing::TestWithParam<NoJoinCase> {};

TEST_P(WithoutJoinTest, HasNoLinks)
{
    // A statement without a join gives an empty vector; an exception from parse would fail the
    // test too.
    EXPECT_TRUE(JoinLinks::parse(QString::fromUtf8(GetParam().sql)).empty());
}

// In "JoinInALineComment" no line break follows the comment, so it runs to the end of the text.
// "OnInAQuotedName" holds a whole condition inside one column name, and "Plain" has a table and a
// column of the same name.
INSTANTIATE_TEST_SUITE_P(
    Statements, WithoutJoinTest,
    ::testing::Values(
        NoJoinCase{"Plain", "SELECT Дисциплина.* FROM Дисциплина ORDER BY Дисциплина.Дисциплина;"},
        NoJoinCase{"JoinInALiteral", "SELECT * FROM Дисциплина WHERE Название = 'JOIN Тарвело ON "
                                     "Тарвело.Дисциплина = Дисциплина.Код'"},
        NoJoinCase{"JoinInALineComment",
                   "SELECT * FROM Дисциплина -- JOIN Тарвело ON Тарвело.Дисциплина = "
                   "Дисциплина.Код"},
        NoJoinCase{"JoinInABlockComment",
                   "SELECT * FROM Дисциплина /* JOIN Тарвело ON Тарвело.Дисциплина = "
                   "Дисциплина.Код */"},
        NoJoinCase{"OnInAQuotedName", R"(SELECT "ON a.x = b.y" FROM Дисциплина)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
