// Token boundaries that the statements read by the join links and the server's translation rely
// on without showing them: where a parameter, a cast, a quote or a comment ends.

#include "SqlScanner.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString kindName(SqlToken::Kind kind)
{
    switch (kind) {
    case SqlToken::Word:
        return QStringLiteral("Word");
    case SqlToken::QuotedName:
        return QStringLiteral("QuotedName");
    case SqlToken::String:
        return QStringLiteral("String");
    case SqlToken::Parameter:
        return QStringLiteral("Parameter");
    case SqlToken::Blank:
        return QStringLiteral("Blank");
    case SqlToken::Other:
        return QStringLiteral("Other");
    }
    return QString();
}

// "Kind<text>" for each token, so that a wrong boundary shows in the failure.
QStringList described(const QString& sql, SqlScanner::Brackets brackets)
{
    QStringList result;
    for (const SqlToken& token : SqlScanner::tokens(sql, brackets))
        result << kindName(token.kind) + QLatin1Char('<') + token.text(sql) + QLatin1Char('>');
    return result;
}

using SqlScanner::Brackets;

struct ScanCase {
    const char* name;
    const char* sql;
    Brackets brackets;
    QStringList expected;
};

void PrintTo(const ScanCase& scanCase, std::ostream* out)
{
    *out << scanCase.name;
}

class SqlScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SqlScannerTest, SplitsTheTextIntoTokens)
{
    const ScanCase& test = GetParam();
    EXPECT_EQ(described(QString::fromUtf8(test.sql), test.brackets), test.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SqlScannerTest,
    ::testing::Values(
        // A cast is no parameter, even when a parameter stands right before it; a colon alone
        // is just a character.
        ScanCase{
            "ParametersAndCasts",
            "?:год::int :",
            Brackets::QuoteNames,
            {"Parameter<?>", "Parameter<:год>", "Other<::>", "Word<int>", "Blank< >", "Other<:>"}},
        ScanCase{"DoubledQuotesStayInside",
                 R"('it''s'"a""b")",
                 Brackets::QuoteNames,
                 {"String<'it''s'>", R"(QuotedName<"a""b">)"}},
        // A line comment leaves its line break to the next token; a single minus is no comment.
        ScanCase{"Comments",
                 "a-- x\nb/* c */c-d",
                 Brackets::QuoteNames,
                 {"Word<a>", "Blank<-- x>", "Blank<\n>", "Word<b>", "Blank</* c */>", "Word<c>",
                  "Other<->", "Word<d>"}},
        ScanCase{
            "BracketsQuoteNames", "[a b]x", Brackets::QuoteNames, {"QuotedName<[a b]>", "Word<x>"}},
        ScanCase{"BracketsAreCharacters",
                 "a[1]",
                 Brackets::AreCharacters,
                 {"Word<a>", "Other<[>", "Word<1>", "Other<]>"}},
        // Nothing after an unclosed quote or comment is read as a statement's word.
        ScanCase{"UnclosedLiteral", "'a JOIN b", Brackets::QuoteNames, {"String<'a JOIN b>"}},
        ScanCase{"UnclosedComment", "/* a JOIN b", Brackets::QuoteNames, {"Blank</* a JOIN b>"}},
        ScanCase{"UnclosedBracket", "[a JOIN b", Brackets::QuoteNames, {"QuotedName<[a JOIN b>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlTokenName, IsTheNameWithoutItsQuotes)
{
    const struct {
        const char* sql;
        const char* name;
    } cases[] = {
        {"Код", "Код"},
        {R"("План ""А""")", R"(План "А")"},
        {"[Вид занятий]", "Вид занятий"},
        // Inside brackets a quote is a character like any other.
        {R"([a""b])", R"(a""b)"},
        {R"("open"")", R"(open")"},
    };
    for (const auto& test : cases) {
        const QString sql = QString::fromUtf8(test.sql);
        const std::vector<SqlToken> tokens = SqlScanner::tokens(sql, Brackets::QuoteNames);
        ASSERT_EQ(tokens.size(), 1u) << test.sql;
        EXPECT_EQ(tokens[0].name(sql), QString::fromUtf8(test.name)) << test.sql;
    }
}

} // namespace
