#include "ShapedTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

// Enough for every distinct number of a long report and a few pages of names.
constexpr qsizetype kKeptTexts = 4096;

} // namespace

ShapedTexts::ShapedTexts(const QFont& font, const QPaintDevice& device)
    : m_font(font), m_device(device), m_ascent(QFontMetricsF(font, &device).ascent()),
      m_shaped(kKeptTexts)
{}

qreal ShapedTexts::width(const QString& text)
{
    return shaped(text).width;
}

void ShapedTexts::draw(QPainter& painter, const QPointF& baseline, const QString& text)
{
    for (const QGlyphRun& run : shaped(text).runs)
        painter.drawGlyphRun(baseline, run);
}

const ShapedTexts::Shaped& ShapedTexts::shaped(const QString& text)
{
    if (const Shaped* kept = m_shaped.object(text))
        return *kept;
    QTextLayout layout(text, m_font, &m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    auto shaped = std::make_unique<Shaped>();
    if (line.isValid()) {
        // The line's top above the origin, so that the glyphs stand on baseline 0.
        line.setPosition(QPointF(0, -line.ascent()));
        shaped->runs = line.glyphRuns();
        shaped->width = line.horizontalAdvance();
    }
    Shaped* kept = shaped.release();
    m_shaped.insert(text, kept);
    return *kept;
}
