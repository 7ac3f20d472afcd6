#pragma once
// The cells a table model shows, row by row, as their display texts.

#include <QAbstractItemModel>
#include <QStringList>
#include <vector>

inline std::vector<QStringList> cellsOf(const QAbstractItemModel& model)
{
    std::vector<QStringList> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows.push_back(cells);
    }
    return rows;
}
