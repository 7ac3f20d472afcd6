#pragma once
// Remembers what a data grid's column widths and editors were last worked out from, so that the
// grid works them out again only when that changes. A re-query closes and reopens the dataset
// with the same fields; measuring every title and resizing every column each time would cost a
// font measurement per column and a repaint of the titles on every move of a master row.

#include "TField.h"

#include <QString>
#include <optional>
#include <vector>

class DBGridModel;

class DBGridColumnLayout {
public:
    // Whether the columns need a new layout: their number, names, stored widths or titles
    // changed, or (while the dataset is open) the kind or display width of a bound field. While
    // the dataset is closed the columns keep the layout they have.
    bool needed(const DBGridModel& model, bool dataSetActive) const;
    // The layout was just worked out for the model's columns as they are now.
    void laidOut(const DBGridModel& model);
    // Forgets the last layout: the next check asks for a new one (font or options changed).

private:
    struct Column {
        QString name;
        int storedWidth = 0;
        bool bound = false;
        TFieldKind kind = TFieldKind::fkData;
        int displayWidth = 0;
        QString title;
        bool operator==(const Column&) const = default;
    };
    static std::vector<Column> columnsOf(const DBGridModel& model);

    std::optional<std::vector<Column>> m_columns; // none before the first layout
};
