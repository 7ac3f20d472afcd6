/*
 * Draws the row header of the grid and places one small mark, centred in the section, on the row
 * that the grid reports as marked. The grid decides the mark through rowMark(), so nothing is
 * remembered here, and a left click is handed back to it through goToRow().
 */
#include "DBGridIndicator.h"

#include "TDBGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

// A right-pointing triangle: the current row.
void drawArrow(QPainter& painter, QPoint c)
{
    // For a centre of (10, 10) the corners are (8, 6), (12, 10) and (8, 14), so the tip points at
    // the row.
    const QPolygon arrow(
        {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)});
    // The fill takes the pen's colour, which paintSection() sets beforehand.
    painter.setBrush(painter.pen().color());
    painter.drawPolygon(arrow);
}

// An I-beam: the current row is being edited.
void drawBeam(QPainter& painter, QPoint c)
{
    painter.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
    painter.drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
    painter.drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
}

// An asterisk: the current row is a new row.
void drawAsterisk(QPainter& painter, QPoint c)
{
    painter.drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
    painter.drawLine(c.x() - 3, c.y() - 2, c.x() + 3, c.y() + 2);
    painter.drawLine(c.x() - 3, c.y() + 2, c.x() + 3, c.y() - 2);
}

} // namespace

DBGridIndicator::DBGridIndicator(TDBGrid& grid) : QHeaderView(Qt::Vertical, &grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedWidth(TDBGrid::IndicatorWidth);
}

void DBGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style paints the section's background, so it must come before the mark.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const TDBGrid::RowMark mark = m_grid.rowMark(logicalIndex);
    if (mark == TDBGrid::RowMark::none)
        return;
    painter->save();
    // The style's header drawing leaves an empty clip behind when it found none set.
    painter->setClipRect(rect);
    // Without smoothing the one-pixel strokes stay sharp at this size.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::ButtonText));
    const QPoint centre = rect.center();
    switch (mark) {
    case TDBGrid::RowMark::current:
        drawArrow(*painter, centre);
        break;
    case TDBGrid::RowMark::editing:
        drawBeam(*painter, centre);
        break;
    case TDBGrid::RowMark::inserting:
        drawAsterisk(*painter, centre);
        break;
    case TDBGrid::RowMark::none:
        break;
    }
    painter->restore();
}

void DBGridIndicator::mousePressEvent(QMouseEvent* event)
{
    const int row = logicalIndexAt(event->position().toPoint());
    // The index is -1 for a click below the last row.
    if (event->button() == Qt::LeftButton && row >= 0)
        m_grid.goToRow(row);
    // The base class is not called, so its own press handling is skipped, and accepting keeps the
    // press from reaching the parent.
    event->accept();
}
