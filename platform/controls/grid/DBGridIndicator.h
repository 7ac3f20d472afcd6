#pragma once
// The data grid's indicator column: a narrow fixed column at the left that marks the current
// row, with its own mark while that row is being edited and another for a new row. A click in
// it moves to that row.

#include <QHeaderView>

class TDBGrid;

class DBGridIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit DBGridIndicator(TDBGrid& grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TDBGrid& m_grid;
};
