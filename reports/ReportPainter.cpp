#include "ReportPainter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const QColor kOverrunColor(0xb0, 0, 0);

} // namespace

ReportPainter::ReportPainter(const ReportTable& table, const ReportLetterhead& letterhead,
                             const ReportLayout& layout, TableTexts& texts, QPainter& painter)
    : m_table(table), m_letterhead(letterhead), m_layout(layout), m_texts(texts), m_painter(painter)
{}

void ReportPainter::drawPage(int page)
{
    drawHeader();
    const int rows = m_layout.rowsOn(page);
    if (rows > 0) {
        const qreal tableTop = m_layout.headerHeight();
        qreal top = drawHeadingRow(tableTop);
        const int first = m_layout.firstRowOn(page);
        for (int row = first; row < first + rows; ++row) {
            const bool totals = size_t(row) == m_table.rows.size();
            drawRow(totals ? m_table.totals : m_table.rows[size_t(row)], totals, top);
            top += m_layout.rowHeight();
        }
        drawGrid(tableTop, top);
    }
    if (page == m_layout.pageCount() - 1)
        drawSignatures();
    drawFooter(page);
}

void ReportPainter::drawHeader()
{
    const qreal width = m_layout.page().width();
    qreal top = 0;
    const auto line = [&](const QFont& font, const QString& text) {
        m_painter.setFont(font);
        const QFontMetricsF metrics(font, m_painter.device());
        m_painter.drawText(QPointF(0, top + metrics.ascent()),
                           metrics.elidedText(text, Qt::ElideRight, width));
        top += metrics.lineSpacing();
    };
    m_painter.setPen(Qt::black);
    if (!m_letterhead.department.isEmpty())
        line(m_layout.fonts().bold, m_letterhead.department);
    line(m_layout.fonts().title, m_table.title);
    for (const QString& heading : m_table.headings)
        line(m_layout.fonts().body, heading);
}

qreal ReportPainter::drawHeadingRow(qreal top)
{
    m_painter.setFont(m_layout.fonts().bold);
    m_painter.setPen(Qt::black);
    const qreal padding = m_layout.padding();
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const bool numeric =
            size_t(column) < m_table.numeric.size() && m_table.numeric[size_t(column)];
        const QRectF cell(m_layout.columnLeft(column) + padding, top + padding,
                          m_layout.columnWidth(column) - 2 * padding,
                          m_layout.headingRowHeight() - 2 * padding);
        m_painter.drawText(cell, Qt::TextWordWrap | (numeric ? Qt::AlignRight : Qt::AlignLeft),
                           m_table.columns.value(column));
    }
    return top + m_layout.headingRowHeight();
}

void ReportPainter::drawRow(const ReportRow& row, bool bold, qreal top)
{
    ShapedTexts& texts = m_texts.of(bold);
    m_painter.setPen(row.marked ? kOverrunColor : QColor(Qt::black));
    const qreal padding = m_layout.padding();
    const qreal baseline = top + padding + texts.ascent();
    for (int column = 0; column < m_layout.columnCount() && column < row.cells.size(); ++column) {
        const QString& cell = row.cells[column];
        if (cell.isEmpty())
            continue;
        const qreal left = m_layout.columnLeft(column) + padding;
        const qreal room = m_layout.columnWidth(column) - 2 * padding;
        if (size_t(column) < m_table.numeric.size() && m_table.numeric[size_t(column)]) {
            texts.addTo(m_rowGlyphs, QPointF(left + room - texts.width(cell), baseline), cell);
        } else if (column == m_layout.shortenedColumn() && texts.width(cell) > room) {
            const QFontMetricsF metrics(texts.font(), m_painter.device());
            texts.addTo(m_rowGlyphs, QPointF(left, baseline),
                        metrics.elidedText(cell, Qt::ElideRight, room));
        } else {
            texts.addTo(m_rowGlyphs, QPointF(left, baseline), cell);
        }
    }
    m_rowGlyphs.drawAndClear(m_painter);
}

// The borders of the page's part of the table, drawn as one path: one line under each row and
// one down each column edge.
void ReportPainter::drawGrid(qreal top, qreal bottom)
{
    m_painter.setPen(QPen(Qt::black, m_layout.lineWidth()));
    const qreal right = m_layout.tableWidth();
    QList<QLineF> lines = {QLineF(0, top, right, top)};
    for (qreal y = top + m_layout.headingRowHeight(); y < bottom + 1; y += m_layout.rowHeight())
        lines.append(QLineF(0, y, right, y));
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
    qreal baseline = m_layout.signaturesTop() + metrics.lineSpacing() + metrics.ascent();
    for (const ReportSignature& signature : m_table.signatures) {
        const QString name =
            signature.name.isEmpty() ? QStringLiteral("____________________") : signature.name;
        m_painter.drawText(
            QPointF(0, baseline),
            QStringLiteral("%1  ______________________  / %2 /").arg(signature.role, name));
        baseline += 3 * metrics.lineSpacing();
    }
}

void ReportPainter::drawFooter(int page)
{
    const QFont& font = m_layout.fonts().body;
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, m_painter.device());
    const qreal baseline = m_layout.footerTop() + metrics.ascent();
    m_painter.drawText(QPointF(0, baseline),
                       QStringLiteral("Напечатано %1")
                           .arg(m_letterhead.printed.toString(QStringLiteral("dd.MM.yyyy"))));
    const QString number =
        QStringLiteral("Страница %1 из %2").arg(page + 1).arg(m_layout.pageCount());
    m_painter.drawText(
        QPointF(m_layout.page().width() - metrics.horizontalAdvance(number), baseline), number);
}
