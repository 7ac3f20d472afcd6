/*
 * Paints single pages from the finished layout. Header lines and wrapped column headings are the
 * same on every page, so they are prepared once at construction and later only placed. Apart from
 * the signatures, texts are gathered in one shared glyph batch and flushed at the end of each
 * drawing step. The batch takes the pen current at the flush, so each step sets its pen first and
 * leaves the batch empty for the next.
 */
#include "ReportPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace {

const QColor kOverrunColor(0xb0, 0, 0);

} // namespace

// The painter must already be active, since lines are measured on its device here. headerLines()
// and headingLines() read other members, so table, letterhead, layout, texts and painter have to
// be declared before the lists these fill.
ReportPainter::ReportPainter(const ReportTable& table, const ReportLetterhead& letterhead,
                             const ReportLayout& layout, ReportTexts& texts, QPainter& painter)
    : m_table(table), m_letterhead(letterhead), m_layout(layout), m_texts(texts),
      m_painter(painter), m_headerLines(headerLines()), m_headingLines(headingLines()),
      m_printed(QStringLiteral("Напечатано %1")
                    .arg(letterhead.printed.toString(QStringLiteral("dd.MM.yyyy"))))
{}

void ReportPainter::drawPage(int page)
{
    drawHeader();
    const int rows = m_layout.rowsOn(page);
    // A page added for the signatures alone has no rows and gets neither headings nor grid.
    if (rows > 0) {
        const qreal tableTop = m_layout.headerHeight();
        qreal top = drawHeadingRow(tableTop);
        const int first = m_layout.firstRowOn(page);
        for (int row = first; row < first + rows; ++row) {
            // The index just past the last row stands for the totals: with 40 rows, index 40.
            const bool totals = size_t(row) == m_table.rows.size();
            drawRow(totals ? m_table.totals : m_table.rows[size_t(row)], totals, top);
            top += m_layout.rowHeight();
        }
        // Drawn after the rows, when the bottom edge is known.
        drawGrid(tableTop, top);
    }
    if (page == m_layout.pageCount() - 1)
        drawSignatures();
    drawFooter(page);
}

std::vector<ReportPainter::HeaderLine> ReportPainter::headerLines()
{
    std::vector<HeaderLine> lines;
    qreal top = 0;
    const auto line = [&](ShapedTexts& texts, const QString& text) {
        const QFontMetricsF metrics(texts.font(), m_painter.device());
        // Cut to the page's width, because the layout reserves exactly one line for each header
        // text. The entry points to the text cache it is drawn with, so the caches must outlive
        // the painter's pages.
        lines.push_back({&texts, metrics.elidedText(text, Qt::ElideRight, m_layout.page().width()),
                         top + texts.ascent()});
        top += metrics.lineSpacing();
    };
    // The layout leaves out this line's height under the same condition.
    if (!m_letterhead.department.isEmpty())
        line(m_texts.bold, m_letterhead.department);
    line(m_texts.title, m_table.title);
    for (const QString& heading : m_table.headings)
        line(m_texts.body, heading);
    return lines;
}

void ReportPainter::drawHeader()
{
    m_painter.setPen(Qt::black);
    for (const HeaderLine& line : m_headerLines)
        line.texts->addTo(m_glyphs, QPointF(0, line.baseline), line.text);
    m_glyphs.drawAndClear(m_painter);
}

// Each heading wrapped between words within its column, as QPainter::drawText wraps a text in
// a rectangle: lines on whole device pixels, the numbers' headings aligned right.
std::vector<ReportPainter::HeadingLine> ReportPainter::headingLines()
{
    std::vector<HeadingLine> lines;
    const QFont& font = m_texts.bold.font();
    const qreal leading = QFontMetricsF(font, m_painter.device()).leading();
    const qreal padding = m_layout.padding();
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const QString heading = m_table.columns.value(column);
        const bool numeric =
            size_t(column) < m_table.numeric.size() && m_table.numeric[size_t(column)];
        const qreal room = m_layout.columnWidth(column) - 2 * padding;
        QTextLayout layout(heading, font, m_painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = -leading;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it is set before the line is
            // measured or the next one is created.
            line.setLineWidth(room);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
        }
        layout.endLayout();
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            const qreal left = numeric ? room - line.horizontalAdvance() : 0;
            // Trimming drops the space at which the heading was wrapped. The baseline counts from
            // the top of the heading row; drawHeadingRow() adds the row's place on the page.
            lines.push_back({heading.mid(line.textStart(), line.textLength()).trimmed(),
                             QPointF(m_layout.columnLeft(column) + padding + left,
                                     padding + line.y() + line.ascent())});
        }
    }
    return lines;
}

qreal ReportPainter::drawHeadingRow(qreal top)
{
    m_painter.setPen(Qt::black);
    for (const HeadingLine& line : m_headingLines)
        m_texts.bold.addTo(m_glyphs, line.baseline + QPointF(0, top), line.text);
    m_glyphs.drawAndClear(m_painter);
    // The top of the first row below the headings.
    return top + m_layout.headingRowHeight();
}

void ReportPainter::drawRow(const ReportRow& row, bool bold, qreal top)
{
    ShapedTexts& texts = m_texts.of(bold);
    m_painter.setPen(row.marked ? kOverrunColor : QColor(Qt::black));
    const qreal padding = m_layout.padding();
    const qreal baseline = top + padding + texts.ascent();
    // A row with fewer cells than columns leaves the rest blank.
    for (int column = 0; column < m_layout.columnCount() && column < row.cells.size(); ++column) {
        const QString& cell = row.cells[column];
        if (cell.isEmpty())
            continue;
        const qreal left = m_layout.columnLeft(column) + padding;
        const qreal room = m_layout.columnWidth(column) - 2 * padding;
        if (size_t(column) < m_table.numeric.size() && m_table.numeric[size_t(column)]) {
            // Aligned right: with left 100, room 80 and a text 30 wide, it starts at 150.
            texts.addTo(m_glyphs, QPointF(left + room - texts.width(cell), baseline), cell);
        } else if (column == m_layout.shortenedColumn() && texts.width(cell) > room) {
            const QFontMetricsF metrics(texts.font(), m_painter.device());
            texts.addTo(m_glyphs, QPointF(left, baseline),
                        metrics.elidedText(cell, Qt::ElideRight, room));
        } else {
            texts.addTo(m_glyphs, QPointF(left, baseline), cell);
        }
    }
    // Flushed row by row, because a marked row has a pen of its own.
    m_glyphs.drawAndClear(m_painter);
}

// The borders of the page's part of the table, drawn as one path: one line under each row and
// one down each column edge.
void ReportPainter::drawGrid(qreal top, qreal bottom)
{
    m_painter.setPen(QPen(Qt::black, m_layout.lineWidth()));
    const qreal right = m_layout.tableWidth();
    QList<QLineF> lines = {QLineF(0, top, right, top)};
    // The extra unit keeps the bottom border when repeated adding ends a fraction past it. With
    // top 100, headings 50 high and two rows of 30, lines fall at 150, 180 and 210, the last being
    // the bottom.
    for (qreal y = top + m_layout.headingRowHeight(); y < bottom + 1; y += m_layout.rowHeight())
        lines.append(QLineF(0, y, right, y));
    // One edge more than there are columns; the last is the table's right side.
    for (int column = 0; column <= m_layout.columnCount(); ++column) {
        const qreal x = column < m_layout.columnCount() ? m_layout.columnLeft(column) : right;
        lines.append(QLineF(x, top, x, bottom));
    }
    m_painter.drawLines(lines);
}

void ReportPainter::drawSignatures()
{
    const QFont& font = m_layout.fonts().body;
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, m_painter.device());
    // One empty line first, as room to sign above the rule.
    qreal baseline = m_layout.signaturesTop() + metrics.lineSpacing() + metrics.ascent();
    for (const ReportSignature& signature : m_table.signatures) {
        // Without a name, a rule is left to write it on by hand.
        const QString name =
            signature.name.isEmpty() ? QStringLiteral("____________________") : signature.name;
        // Drawn directly with the painter's own font, which is why setFont() is called here and
        // not in the batched steps.
        m_painter.drawText(
            QPointF(0, baseline),
            QStringLiteral("%1  ______________________  / %2 /").arg(signature.role, name));
        // Must stay in step with the three lines for each signature that ReportLayout::placeRows()
        // reserves.
        baseline += 3 * metrics.lineSpacing();
    }
}

void ReportPainter::drawFooter(int page)
{
    ShapedTexts& texts = m_texts.body;
    m_painter.setPen(Qt::black);
    const qreal baseline = m_layout.footerTop() + texts.ascent();
    texts.addTo(m_glyphs, QPointF(0, baseline), m_printed);
    // Pages count from 0 in the code and from 1 on paper.
    const QString number =
        QStringLiteral("Страница %1 из %2").arg(page + 1).arg(m_layout.pageCount());
    // Measured in the font it is drawn in, so that it ends at the right edge of the page.
    texts.addTo(m_glyphs, QPointF(m_layout.page().width() - texts.width(number), baseline), number);
    m_glyphs.drawAndClear(m_painter);
}
