// Number fields refuse what is not a number of their kind, in the user's words: letters in an
// integer or floating-point cell, an integer beyond its field's range.

#include "Exception.h"
#include "TField.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Each case carries its conversion as a callable, so the error is raised inside the test's try
// block and not while the parameter list is built.
struct RefusedCase {
    const char* name;
    std::function<void()> convert;
    const char* message;
};

// Found by GoogleTest through the parameter's namespace; without it a failure would show the
// struct's raw bytes.
void PrintTo(const RefusedCase& refused, std::ostream* out)
{
    *out << refused.name;
}

class NumberFieldTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(NumberFieldTest, RefusesWithARussianMessage)
{
    try {
        GetParam().convert();
        // Reached only when nothing was thrown; an exception of another type passes the handler
        // below and fails the test too.
        ADD_FAILURE() << "converted";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().message));
    }
}

// One field shared by the integer cases, made on first call. The label must be set because the
// range message quotes it: 3000000000 exceeds 2147483647, and the text expected names «Часы».
TIntegerField& hours()
{
    static TIntegerField field;
    field.DisplayLabel = QStringLiteral("Часы");
    return field;
}

// Case names become test name suffixes, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberFieldTest,
    ::testing::Values(
        RefusedCase{"LettersInAnInteger", [] { hours().convert(QStringLiteral("abc")); },
                    "«abc» — не целое число"},
        RefusedCase{"FractionInAnInteger", [] { hours().convert(QStringLiteral("1,5")); },
                    "«1,5» — не целое число"},
        RefusedCase{"IntegerBeyondItsRange", [] { hours().convert(qint64(3000000000)); },
                    "3000000000 — недопустимое значение поля «Часы»: допустимы числа от "
                    "-2147483648 до 2147483647"},
        RefusedCase{"LettersInALargeInteger", [] { TLargeintField().convert(QStringLiteral("x")); },
                    "«x» — не целое число"},
        RefusedCase{"LettersInAFloat", [] { TFloatField().convert(QStringLiteral("пять")); },
                    "«пять» — не число"},
        RefusedCase{"TypedLettersWithoutADataset", [] { hours().setText(QStringLiteral("abc")); },
                    "«abc» — не целое число"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
