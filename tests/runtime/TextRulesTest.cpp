// The two text rules of the error boxes: the title taken from the executable's name, and the
// period added to a message.

#include "EngineError.h"
#include "ErrorDisplay.h"
#include "RecordingDialogs.h"
#include "TApplication.h"

#include <gtest/gtest.h>
#include <stdexcept>

// The path handed to the rule and the title expected from it, both UTF-8, which the Cyrillic case
// needs.
struct TitleCase {
    const char* path;
    const char* title;
};

// GoogleTest finds this overload by the argument's type and prints the path for a failing case
// instead of the struct's raw bytes.
void PrintTo(const TitleCase& param, std::ostream* out)
{
    *out << '"' << param.path << '"';
}

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, FromExecutableName)
{
    // The folder goes first, then everything from the first period on, and the rest is lowered
    // after its first character: "ABC.DEF.EXE" gives "ABC", then "Abc". Cutting at the period
    // first would turn "/opt/v1.2/TarVelo" into "v1". A name that starts with a period, like an
    // empty path, leaves an empty title.
    EXPECT_EQ(TApplication::titleFromExecutable(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Names, TitleTest,
    ::testing::Values(TitleCase{"/usr/local/bin/TARVELO", "Tarvelo"},
                      TitleCase{"Tarvelo", "Tarvelo"}, TitleCase{"ABC.DEF.EXE", "Abc"},
                      // The first character keeps its case; only the rest is lowered.
                      TitleCase{"tARVELO.bin", "tarvelo"},
                      // Periods in the folder do not cut the name.
                      TitleCase{"/opt/v1.2/TarVelo", "Tarvelo"},
                      TitleCase{"/opt/ТАРВЕЛО.EXE", "Тарвело"}, TitleCase{"X", "X"},
                      TitleCase{".hidden", ""}, TitleCase{"", ""}));

struct PeriodCase {
    const char* message;
    const char* shown;
};

void PrintTo(const PeriodCase& param, std::ostream* out)
{
    *out << '"' << param.message << '"';
}

class PeriodTest : public ::testing::TestWithParam<PeriodCase> {};

// The last character's code decides, not whether it ends a sentence: '?' (U+003F) is above '.'
// (U+002E), so "really?" becomes "really?."; '!' (U+0021), ')' (U+0029) and the blank (U+0020) are
// below it and stay. An empty message stays empty.
TEST_P(PeriodTest, AddedAfterCharactersAboveThePeriod)
{
    EXPECT_EQ(ErrorDisplay::withPeriod(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    LastCharacters, PeriodTest,
    ::testing::Values(PeriodCase{"ends in !", "ends in !"},
                      PeriodCase{"ends in a letter", "ends in a letter."},
                      PeriodCase{"Ошибка", "Ошибка."}, PeriodCase{"code 5", "code 5."},
                      PeriodCase{"really?", "really?."}, PeriodCase{"reason:", "reason:."},
                      PeriodCase{"(a remark)", "(a remark)"}, PeriodCase{"'quoted'", "'quoted'"},
                      PeriodCase{"blank ", "blank "}, PeriodCase{"already.", "already."},
                      // The neighbours of '.': '-' (U+002D) stays, '/' (U+002F) gets one.
                      PeriodCase{"a-", "a-"}, PeriodCase{"a/", "a/."}, PeriodCase{"", ""}));

// Whatever a catch block holds is shown the same way, captioned with the title.
struct ShownCase {
    // Also the suffix of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    std::function<void()> raise;
    // The texts of the boxes expected, in order; empty when the error is to pass silently, as
    // EAbort does.
    std::vector<QString> texts;
};

void PrintTo(const ShownCase& param, std::ostream* out)
{
    *out << param.what;
}

class ShowCurrentTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShowCurrentTest, ShowsTheErrorOnce)
{
    RecordingDialogs dialogs;
    ErrorDisplay::setTitle(QStringLiteral("Abc"));
    try {
        GetParam().raise();
        // FAIL returns from the test body, so the checks below run only after something was
        // thrown.
        FAIL() << "nothing raised";
    } catch (...) {
        // Takes no argument, so it has to be called inside the handler, while the exception is
        // still the current one.
        ErrorDisplay::showCurrent();
    }
    // Comparing the whole list also catches a second box, or one shown for EAbort.
    EXPECT_EQ(dialogs.texts(), GetParam().texts);
    for (const RecordingDialogs::Box& box : dialogs.boxes) {
        EXPECT_EQ(box.kind, RecordingDialogs::Kind::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Abc"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShowCurrentTest,
    ::testing::Values(ShownCase{"Exception",
                                [] { throw Exception(QStringLiteral("Record not found")); },
                                {QStringLiteral("Record not found.")}},
                      ShownCase{"EngineError",
                                [] {
                                    throw EEngineError(QStringLiteral("database is locked"),
                                                       EEngineError::Kind::busy);
                                },
                                {QStringLiteral("database is locked.")}},
                      ShownCase{"Abort", [] { throw EAbort(); }, {}},
                      ShownCase{"StdException",
                                [] { throw std::runtime_error("out of range"); },
                                {QStringLiteral("out of range.")}},
                      ShownCase{
                          "Unknown", [] { throw 42; }, {QStringLiteral("Неизвестная ошибка.")}}),
    [](const auto& info) { return std::string(info.param.what); });
