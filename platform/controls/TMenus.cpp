#include "TMenus.h"

#include "ErrorDisplay.h"

TMenuItem::TMenuItem(QObject* parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            ErrorDisplay::guard([this] { OnClick(this); });
    });
}
