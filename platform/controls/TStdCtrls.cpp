/*
 * Forwards Qt's signals and events of the button and the drop-down list to their handler fields,
 * each call under the error guard.
 */
#include "TStdCtrls.h"

#include "ErrorDisplay.h"

#include <QFocusEvent>

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // Qt makes a button inside a QDialog auto-default unless told otherwise, and Enter could then
    // press it.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            ErrorDisplay::guard([this] { OnClick(this); });
    });
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    // activated comes only from a choice by the user, also of the entry already shown, and not
    // from setCurrentIndex().
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange)
            ErrorDisplay::guard([this] { OnChange(this); });
    });
}

void TComboBox::showPopup()
{
    // The handler runs first so that the popup opens with the entries it has just read.
    dropDown();
    QComboBox::showPopup();
}

void TComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Not when the focus comes back from a box that showed a failure of this very reading.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason || reason == Qt::MouseFocusReason)
        dropDown();
}

void TComboBox::dropDown()
{
    if (OnDropDown)
        ErrorDisplay::guard([this] { OnDropDown(this); });
}
