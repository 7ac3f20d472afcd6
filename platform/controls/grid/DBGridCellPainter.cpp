/*
 * Paints a cell in layers: the style's panel, then the text, then the focus frame. Callers ask
 * canPaint() first, because paint() draws the text as a single line. Horizontal measures are whole
 * numbers of 1/64 pixel, so fitting and aligning work on the same rounded width.
 */
#include "DBGridCellPainter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace {

// Disabled outranks the window's state; an enabled cell in a window that is not active gets the
// Inactive colours.
QPalette::ColorGroup colorGroup(const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

// The option the style's own item drawing works from, for the panel and the focus frame.
QStyleOptionViewItem itemOption(const QStyleOptionViewItem& option, const QString& text,
                                Qt::Alignment alignment)
{
    QStyleOptionViewItem item = option;
    item.text = text;
    item.features |= QStyleOptionViewItem::HasDisplay;
    item.displayAlignment = alignment;
    return item;
}

void drawFocusFrame(QPainter& painter, const QStyle& style, const QStyleOptionViewItem& item)
{
    QStyleOptionFocusRect frame;
    // Copies only the part common to all style options, such as rectangle, state and palette; the
    // background colour is the frame's own and is set below.
    frame.QStyleOption::operator=(item);
    frame.rect = style.subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, item.widget);
    frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup group =
        item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    frame.backgroundColor = item.palette.color(
        group, item.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, item.widget);
}

// The text's advance in 1/64 pixel, the text engine's unit.
int advance64(const QFontMetricsF& metrics, const QString& text)
{
    // An advance of 10.3 pixels, for example, becomes 659.
    return qRound(metrics.horizontalAdvance(text) * 64);
}

} // namespace

bool DBGridCellPainter::canPaint(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

void DBGridCellPainter::paint(QPainter& painter, const QStyleOptionViewItem& option,
                              const QString& text, Qt::Alignment alignment)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    // A cell with none of these needs no panel, and without text it needs no drawing at all.
    const bool decorated = selected || focused || option.backgroundBrush.style() != Qt::NoBrush;
    if (!decorated && text.isEmpty())
        return;

    // The text is inset on both sides: a style margin of 2 gives 3, which leaves 94 pixels of a
    // cell 100 wide.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QFontMetricsF metrics(option.font);
    int width64 = text.isEmpty() ? 0 : advance64(metrics, text);
    QString shown = text;
    // In 94 pixels there is room for 6016 units, so a text 94.5 pixels wide (6048) is elided.
    const bool elided = width64 > textRect.width() * 64;
    if (elided) {
        shown = QFontMetrics(option.font).elidedText(text, option.textElideMode, textRect.width());
        // Measured again because the alignment below needs the width of the shortened text.
        width64 = advance64(metrics, shown);
    }

    const bool clipped = decorated || elided;
    // Saving and clipping are left out for plain text that fits, so the pen and font set below
    // then remain on the caller's painter.
    if (clipped) {
        painter.save();
        painter.setClipRect(option.rect);
    }
    QStyleOptionViewItem item;
    if (decorated) {
        item = itemOption(option, text, alignment);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, &painter, widget);
    }
    if (!shown.isEmpty()) {
        // Swaps left and right in a right-to-left layout, unless the alignment is absolute.
        const Qt::Alignment horizontal = QStyle::visualAlignment(option.direction, alignment);
        // A text of 40 pixels in 94 leaves 3456 units: right alignment shifts it by 54 pixels,
        // centring by 27.
        const int free64 = textRect.width() * 64 - width64;
        int offset64 = 0;
        if (horizontal & Qt::AlignRight)
            offset64 = free64;
        else if (horizontal & Qt::AlignHCenter)
            offset64 = free64 / 2;
        const int lineHeight = qCeil(metrics.ascent() + metrics.descent());
        // Settles only the vertical place, as the line takes the full text width; the horizontal
        // offset is added separately.
        const QRect line = QStyle::alignedRect(option.direction, alignment & Qt::AlignVertical_Mask,
                                               QSize(textRect.width(), lineHeight), textRect);
        const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
        painter.setPen(option.palette.color(colorGroup(option), role));
        if (painter.font() != option.font)
            painter.setFont(option.font);
        // drawText() at a point takes the baseline, hence the ascent added to the line's top.
        painter.drawText(QPointF(textRect.left() + offset64 / 64.0, line.top() + metrics.ascent()),
                         shown);
    }
    // A focused cell is always decorated, so item has been filled in by now.
    if (focused)
        drawFocusFrame(painter, *style, item);
    if (clipped)
        painter.restore();
}
