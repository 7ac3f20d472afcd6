// Text fields hold what the column can keep: whole characters up to the column's size, and an
// empty text as no value at all.

#include "TField.h"

#include <gtest/gtest.h>

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // outside the BMP: two UTF-16 units

struct TextCase {
    const char* name;
    QVariant typed;
    QVariant stored;
};

void PrintTo(const TextCase& textCase, std::ostream* out)
{
    *out << textCase.name;
}

class WideStringFieldTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(WideStringFieldTest, KeepsWholeCharactersUpToTheSize)
{
    TWideStringField field;
    field.Size = 255;
    const QVariant stored = field.convert(GetParam().typed);
    EXPECT_EQ(stored.isNull(), GetParam().stored.isNull());
    EXPECT_EQ(stored.toString(), GetParam().stored.toString());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideStringFieldTest,
    ::testing::Values(
        TextCase{"Empty", QString(""), QVariant()}, TextCase{"Null", QVariant(), QVariant()},
        TextCase{"Fits", QString(255, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
        TextCase{"CutAtTheSize", QString(300, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
        TextCase{"EmojiAcrossTheEnd", QString(254, QLatin1Char('a')) + kEmoji,
                 QString(254, QLatin1Char('a'))},
        TextCase{"EmojiBeforeTheEnd", QString(253, QLatin1Char('a')) + kEmoji + QStringLiteral("b"),
                 QString(253, QLatin1Char('a')) + kEmoji}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
