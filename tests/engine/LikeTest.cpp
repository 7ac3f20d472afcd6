// The engine's LIKE as the teacher search uses it: letters match whatever their case, in Cyrillic
// as in Latin; "%" and "_" are the wildcards; quotes are ordinary characters; the pattern is a
// bound value and so can never become part of the statement.

#include "BothEnginesFixture.h"
#include "EngineError.h"
#include "LikeCases.h"
#include "LikeFunction.h"

#include <tuple>

namespace {

// Each case on the database file and on the server alike.
class LikeTest : public BothEnginesFixture,
                 public ::testing::WithParamInterface<std::tuple<EngineKind, LikeCase>> {
protected:
    LikeTest() : BothEnginesFixture(std::get<0>(GetParam())) {}
};

TEST_P(LikeTest, MatchesThroughTheEngine)
{
    const LikeCase& like = std::get<1>(GetParam());
    const auto statement = m_connection.prepare("SELECT :текст LIKE :образец");
    statement->bind(QStringLiteral(":текст"), QString::fromUtf8(like.text));
    statement->bind(QStringLiteral(":образец"), QString::fromUtf8(like.pattern));
    EXPECT_EQ(statement->fetchAll().at(0).at(0).toLongLong(), like.matches ? 1 : 0);
    EXPECT_EQ(LikeFunction::matches(QString::fromUtf8(like.pattern), QString::fromUtf8(like.text)),
              like.matches);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LikeTest,
                         ::testing::Combine(::testing::ValuesIn(kBothEngines),
                                            ::testing::ValuesIn(kLikeCases)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param)) + "_Case"
                                    + std::to_string(info.index % std::size(kLikeCases));
                         });

// The other search cases, on both engines.
class SearchTest : public BothEnginesFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    SearchTest() : BothEnginesFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, SearchTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST_P(SearchTest, LikeWithEscapeTakesTheEscapedWildcardLiterally)
{
    const struct {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"100%", "100!%", true}, {"1000", "100!%", false}, {"a_b", "a!_b", true},
        {"axb", "a!_b", false},  {"a!b", "a!!b", true},    {"ЯБЛОКО_1", "%!_1", true},
    };
    for (const auto& like : cases) {
        const auto statement = m_connection.prepare("SELECT ? LIKE ? ESCAPE '!'");
        statement->bind(1, QString::fromUtf8(like.text));
        statement->bind(2, QString::fromUtf8(like.pattern));
        EXPECT_EQ(statement->fetchAll().at(0).at(0).toLongLong(), like.matches ? 1 : 0)
            << like.text << " " << like.pattern;
    }
    EXPECT_THROW(m_connection.prepare("SELECT 'a' LIKE 'a' ESCAPE '!!'")->fetchAll(), EEngineError);
}

TEST_P(SearchTest, LikeOfNullIsNull)
{
    const ResultSet result = read("SELECT NULL LIKE '%', 'a' LIKE NULL");
    EXPECT_FALSE(result.rows.at(0).at(0).isValid());
    EXPECT_FALSE(result.rows.at(0).at(1).isValid());
}

TEST_P(SearchTest, TeacherSearchFindsNamesWhateverTheirCase)
{
    m_db.exec("INSERT INTO Преподаватель (ФИО) VALUES ('ИВАНОВА Мария'), ('Петров Иван'), "
              "('Сидоров Олег'), "
              "('Ivanov Ivan'), (NULL)");
    const auto statement = m_connection.prepare("SELECT Преподаватель.*\r\nFROM Преподаватель\r\n"
                                                "WHERE ФИО LIKE :pattern\r\nORDER BY ФИО;");
    statement->bind(QStringLiteral(":pattern"), QStringLiteral("%иван%"));
    QStringList found;
    for (const RowValues& row : statement->fetchAll())
        found << row[1].toString();
    EXPECT_EQ(found, (QStringList{"ИВАНОВА Мария", "Иванов Пётр Сергеевич", "Петров Иван"}));

    // Every named teacher, but not the one without a name.
    statement->bind(QStringLiteral(":pattern"), QStringLiteral("%%"));
    EXPECT_EQ(statement->fetchAll().size(), 5u);
}

// A pattern that would end the string literal and add a condition, or a statement, stays a value.
TEST_P(SearchTest, BoundPatternCannotChangeTheStatement)
{
    const char* hostile[] = {"%' OR '1'='1", "%'; DELETE FROM Преподаватель; --", "\" OR 1=1 --",
                             "%') OR ('1'='1"};
    for (const char* pattern : hostile) {
        const auto statement = m_connection.prepare("SELECT * FROM Преподаватель WHERE ФИО LIKE ?");
        statement->bind(1, QString::fromUtf8(pattern));
        EXPECT_TRUE(statement->fetchAll().empty()) << pattern;
    }
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Преподаватель").toLongLong(), 1);
}

// The server cannot take a text with the character of code 0 (libpq would send it cut short, and
// a search would then list every name); both engines refuse it with one message, for the search
// and for a save alike.
TEST_P(SearchTest, TextWithCharacterOfCodeZeroIsRefusedAlike)
{
    const QString withNul = QStringLiteral("%Ива") + QChar(0) + QStringLiteral("нов%");
    const auto search = m_connection.prepare("SELECT ФИО FROM Преподаватель WHERE ФИО LIKE ?");
    const auto save = m_connection.prepare("UPDATE Преподаватель SET ФИО = ? WHERE Код = ?");
    for (EngineStatement* statement : {search.get(), save.get()}) {
        try {
            statement->bind(1, withNul);
            FAIL() << "the text was taken";
        } catch (const EEngineError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Текст не может содержать символ с кодом 0"));
        }
    }
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель").toString(),
              QStringLiteral("Иванов Пётр Сергеевич"));
}

} // namespace
