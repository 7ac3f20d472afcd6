// Texts shaped for a report on the PDF writer's own resolution: whichever way a text is turned
// into glyphs, it comes out as the full text layout lays it out (the same glyphs at the same
// places, the same width), in the body and in the bold font. Every pair of the characters that
// skip the full layout is compared, since kerning and ligatures act on pairs.

#include "ShapedTexts.h"
#include "ReportLayout.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

struct Glyphs {
    QList<quint32> indexes;
    QList<qreal> lefts;
};

Glyphs flattened(const QList<QGlyphRun>& runs)
{
    Glyphs glyphs;
    for (const QGlyphRun& run : runs) {
        glyphs.indexes += run.glyphIndexes();
        for (const QPointF& position : run.positions())
            glyphs.lefts.append(position.x());
    }
    return glyphs;
}

Glyphs laidOut(const QString& text, const QFont& font, const QPaintDevice& device)
{
    QTextLayout layout(text, font, &device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return flattened(line.glyphRuns());
}

// A text whose glyphs or places differ from the full layout's, empty when they agree.
QString difference(ShapedTexts& texts, const QString& text, const QPaintDevice& device)
{
    const Glyphs shaped = flattened(texts.glyphs(text));
    const Glyphs expected = laidOut(text, texts.font(), device);
    const qreal width = QFontMetricsF(texts.font(), &device).horizontalAdvance(text);
    if (shaped.indexes != expected.indexes || shaped.lefts.size() != expected.lefts.size()
        || std::abs(texts.width(text) - width) > 1e-6)
        return text;
    for (qsizetype glyph = 0; glyph < shaped.lefts.size(); ++glyph)
        if (std::abs(shaped.lefts[glyph] - expected.lefts[glyph]) > 1e-6)
            return text;
    return QString();
}

class ShapedTextsTest : public ::testing::TestWithParam<bool> {
protected:
    ShapedTextsTest() : m_writer(&m_buffer) {}

    QBuffer m_buffer;
    QPdfWriter m_writer;
};

TEST_P(ShapedTextsTest, EveryPairOfPlainCharactersComesOutAsTheFullLayoutGivesIt)
{
    const ReportFonts fonts;
    ShapedTexts texts(GetParam() ? fonts.bold : fonts.body, m_writer);
    QString plain = QStringLiteral(" .,-:;()/№0123456789");
    for (char16_t code = 0x0400; code <= 0x045F; ++code)
        plain += QChar(code);
    QStringList differing;
    for (const QChar first : plain)
        for (const QChar second : plain)
            if (const QString text = difference(texts, QString(first) + second, m_writer);
                !text.isEmpty())
                differing << text;
    EXPECT_EQ(differing.join(QLatin1Char(' ')).toStdString(), "");
}

// Texts as a report holds them, and texts that the full layout alone gets right: Latin
// ligatures and kerning pairs (each alone, so that no other character hides them), quotes, a
// combining mark, characters the font lacks.
TEST_P(ShapedTextsTest, WholeTextsComeOutAsTheFullLayoutGivesThem)
{
    const ReportFonts fonts;
    ShapedTexts texts(GetParam() ? fonts.bold : fonts.body, m_writer);
    const QStringList cases = {
        QStringLiteral("Иванов Алексей №0"),
        QStringLiteral("Соколова Анна-Мария Петровна (совм.)"),
        QStringLiteral("-3600"),
        QStringLiteral("строк: 12, без дисциплины: 3"),
        QStringLiteral("fi"),
        QStringLiteral("ffl"),
        QStringLiteral("AV"),
        QStringLiteral("To"),
        QStringLiteral("-G"),
        QStringLiteral("y."),
        QStringLiteral("«Ёлка» — Й"),
        QStringLiteral("Ри\u0301мма"),
        QStringLiteral("漢字 и кириллица"),
    };
    for (const QString& text : cases)
        EXPECT_EQ(difference(texts, text, m_writer).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Fonts, ShapedTextsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Bold" : "Body"; });

} // namespace
