#pragma once
// Texts of one font laid out into glyphs once for one paint device, then measured and drawn from
// those glyphs: a report's numbers and marks repeat on every page, and laying a text out again
// for each cell would cost more than all the rest of a page. The most recently used texts are
// kept, a bounded number of them, so a report of any length holds the same memory.
//
// A text of Russian letters, digits, blanks and plain punctuation (the names and numbers that
// fill a report) takes its glyphs from the font's character map and its advances with the font's
// kerning, which for these characters is what the full text layout gives at a fraction of its
// cost; any other text, or one with a character the font lacks, goes through QTextLayout.

#include <QCache>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>

class GlyphBatch;
class QPaintDevice;
class QPointF;

class ShapedTexts {
public:
    // The device must outlive this; its resolution decides the glyphs' size.
    ShapedTexts(const QFont& font, const QPaintDevice& device);

    const QFont& font() const { return m_font; }
    // The distance from a line's top to its baseline.
    qreal ascent() const { return m_ascent; }
    // The text's advance, as QFontMetricsF::horizontalAdvance gives it.
    qreal width(const QString& text);
    // The text's glyphs standing on baseline 0 from x 0, one run for each font it needs.
    const QList<QGlyphRun>& glyphs(const QString& text);
    // Adds the text's glyphs to `batch`, its baseline starting at `baseline`.
    void addTo(GlyphBatch& batch, const QPointF& baseline, const QString& text);

private:
    struct Shaped {
        QList<QGlyphRun> runs; // one for each font the text needs, glyphs at baseline 0
        qreal width = 0;
    };
    const Shaped& shaped(const QString& text);
    bool fromCharacterMap(const QString& text, Shaped& shaped) const;
    void fromTextLayout(const QString& text, Shaped& shaped) const;

    QFont m_font;
    const QPaintDevice& m_device;
    QRawFont m_rawFont;
    qreal m_ascent = 0;
    QCache<QString, Shaped> m_shaped;
};

// A report's three fonts: the rows, the lines under the title and the foot in the body font, the
// department, the column headings and the totals in bold, the title in its own.
struct ReportTexts {
    ReportTexts(const QFont& body, const QFont& bold, const QFont& title,
                const QPaintDevice& device)
        : body(body, device), bold(bold, device), title(title, device)
    {}
    ShapedTexts& of(bool isBold) { return isBold ? bold : body; }

    ShapedTexts body;
    ShapedTexts bold;
    ShapedTexts title;
};
