#include "TStdCtrls.h"

#include "ErrorDisplay.h"

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            ErrorDisplay::guard([this] { OnClick(this); });
    });
}
