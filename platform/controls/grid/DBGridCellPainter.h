#pragma once
// Draws one plain text cell of a data grid the way the style draws an item view's item, without
// the style's text layout (two layouts and several shapings of the text per cell): the text is
// measured once, elided at the end when it does not fit, aligned in the cell and drawn in one
// call. The selection's panel and text colour and the focus frame come from the style and its
// palette. Text with line breaks or tabs is not plain: canPaint() says so, and the caller draws
// such a cell through the style.

#include <QStyleOptionViewItem>

class QPainter;

class DBGridCellPainter {
public:
    static bool canPaint(const QString& text);
    // `option` as the view gives it for the cell; `alignment` as the model gives it.
    static void paint(QPainter& painter, const QStyleOptionViewItem& option, const QString& text,
                      Qt::Alignment alignment);
};
