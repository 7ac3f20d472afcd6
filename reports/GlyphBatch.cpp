/*
 * Collects glyphs into one entry per font and paints each entry with a single call. Offsets are
 * added to the positions on the way in, so the drawing itself starts at the origin. Font entries
 * stay after drawing and are refilled by the next batch.
 */
#include "GlyphBatch.h"

#include <QPainter>
#include <algorithm>

void GlyphBatch::add(const QGlyphRun& run, const QPointF& offset)
{
    const QRawFont font = run.rawFont();
    auto same = std::find_if(m_fonts.begin(), m_fonts.end(),
                             [&](const FontGlyphs& gathered) { return gathered.font == font; });
    if (same == m_fonts.end())
        same = m_fonts.insert(m_fonts.end(), {font, {}, {}});
    // Glyphs and positions run parallel: entry i of one list belongs to entry i of the other.
    same->glyphs.append(run.glyphIndexes());
    for (const QPointF& position : run.positions())
        same->positions.append(position + offset);
}

void GlyphBatch::drawAndClear(QPainter& painter)
{
    for (FontGlyphs& gathered : m_fonts) {
        // A font kept from an earlier batch may have nothing in this one.
        if (gathered.glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(gathered.font);
        run.setGlyphIndexes(gathered.glyphs);
        run.setPositions(gathered.positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        // The run let go first, so that the emptied lists keep their room for the next batch.
        run = QGlyphRun();
        gathered.glyphs.clear();
        gathered.positions.clear();
    }
}
