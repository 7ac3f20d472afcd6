#include "TStdCtrls.h"

#include "ErrorDisplay.h"

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!OnClick)
            return;
        try {
            OnClick(this);
        } catch (...) {
            ErrorDisplay::showCurrent();
        }
    });
}
