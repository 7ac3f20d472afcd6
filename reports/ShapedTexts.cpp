#include "ShapedTexts.h"

#include "GlyphBatch.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

namespace {

// Enough for every distinct number of a long report and a few pages of names.
constexpr qsizetype kKeptTexts = 4096;

// Characters that the text layout neither joins into ligatures nor kerns otherwise than the
// font's kerning table: the Russian alphabet (U+0400-U+045F), ASCII digits, the blank and plain
// punctuation.
bool isPlain(QChar character)
{
    static const QString punctuation = QStringLiteral(" .,-:;()/№");
    const char16_t code = character.unicode();
    return (code >= 0x0400 && code <= 0x045F) || (code >= u'0' && code <= u'9')
           || punctuation.contains(character);
}

} // namespace

ShapedTexts::ShapedTexts(const QFont& font, const QPaintDevice& device)
    : m_font(font), m_device(device), m_rawFont(QRawFont::fromFont(QFont(font, &device))),
      m_ascent(QFontMetricsF(font, &device).ascent()), m_shaped(kKeptTexts)
{}

qreal ShapedTexts::width(const QString& text)
{
    return shaped(text).width;
}

const QList<QGlyphRun>& ShapedTexts::glyphs(const QString& text)
{
    return shaped(text).runs;
}

void ShapedTexts::addTo(GlyphBatch& batch, const QPointF& baseline, const QString& text)
{
    for (const QGlyphRun& run : shaped(text).runs)
        batch.add(run, baseline);
}

const ShapedTexts::Shaped& ShapedTexts::shaped(const QString& text)
{
    if (const Shaped* kept = m_shaped.object(text))
        return *kept;
    auto shaped = std::make_unique<Shaped>();
    if (!fromCharacterMap(text, *shaped))
        fromTextLayout(text, *shaped);
    Shaped* kept = shaped.release();
    m_shaped.insert(text, kept);
    return *kept;
}

bool ShapedTexts::fromCharacterMap(const QString& text, Shaped& shaped) const
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isPlain))
        return false;
    const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(text);
    if (glyphs.size() != text.size() || glyphs.contains(0))
        return false;
    const QList<QPointF> advances =
        m_rawFont.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF& advance : advances) {
        positions.append(QPointF(x, 0));
        x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    shaped.runs = {run};
    shaped.width = x;
    return true;
}

void ShapedTexts::fromTextLayout(const QString& text, Shaped& shaped) const
{
    QTextLayout layout(text, m_font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    // The line's top above the origin, so that the glyphs stand on baseline 0.
    line.setPosition(QPointF(0, -line.ascent()));
    shaped.runs = line.glyphRuns();
    shaped.width = line.horizontalAdvance();
}
