#pragma once
// Glyphs of several texts gathered to be drawn in one go, one glyph run for each font among
// them: a PDF page costs for each text drawn as well as for each glyph, so a table row is
// handed over whole.

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <vector>

class QPainter;

class GlyphBatch {
public:
    // Adds the run's glyphs moved by `offset`.
    void add(const QGlyphRun& run, const QPointF& offset);
    // Draws what was gathered in the painter's pen and starts an empty batch.
    void drawAndClear(QPainter& painter);

private:
    struct FontGlyphs {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<FontGlyphs> m_fonts;
};
