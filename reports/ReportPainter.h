#pragma once
// Draws one page of a report where its ReportLayout puts things: the department, the title and
// the lines under it (the teacher, the period), the column headings, that page's rows in a grid
// with the numbers aligned right, overrun rows in red and the totals row in bold, the signature
// lines after the table, and at the foot the day printed and "Страница N из M".

#include "GlyphBatch.h"
#include "ReportLayout.h"
#include "ReportLetterhead.h"
#include "ReportTable.h"
#include "ShapedTexts.h"

#include <QPointF>
#include <QString>
#include <vector>

class QPainter;

class ReportPainter {
public:
    // Keeps references to all five; the painter is active on the device the layout measured,
    // the one `texts` were made for.
    ReportPainter(const ReportTable& table, const ReportLetterhead& letterhead,
                  const ReportLayout& layout, ReportTexts& texts, QPainter& painter);

    void drawPage(int page);

private:
    // A line above the table, the same on every page.
    struct HeaderLine {
        ShapedTexts* texts;
        QString text; // shortened to the page's width
        qreal baseline;
    };
    std::vector<HeaderLine> headerLines();
    // A line of a column heading, the same on every page; its baseline from the heading row's
    // top.
    struct HeadingLine {
        QString text;
        QPointF baseline;
    };
    std::vector<HeadingLine> headingLines();
    void drawHeader();
    qreal drawHeadingRow(qreal top);
    void drawRow(const ReportRow& row, bool bold, qreal top);
    void drawGrid(qreal top, qreal bottom);
    void drawSignatures();
    void drawFooter(int page);

    const ReportTable& m_table;
    const ReportLetterhead& m_letterhead;
    const ReportLayout& m_layout;
    ReportTexts& m_texts;
    QPainter& m_painter;
    GlyphBatch m_glyphs;
    const std::vector<HeaderLine> m_headerLines;
    const std::vector<HeadingLine> m_headingLines;
    const QString m_printed;
};
