#pragma once
// One stored column of a data grid: the field it shows by name, its title, its width and the
// entries of its drop-down pick list.

#include "TField.h"

#include <QString>
#include <QStringList>

struct TColumnTitle {
    QString Caption; // empty: the field's display name
    TAlignment Alignment = TAlignment::taLeftJustify;
};

struct TColumn {
    QString FieldName;
    TColumnTitle Title;
    int Width = 0; // pixels; 0: the default width from the field's display width
    QStringList PickList;
};
