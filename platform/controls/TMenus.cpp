#include "TMenus.h"

#include "ErrorDisplay.h"

#include <QApplication>
#include <QKeyEvent>

TMenuItem::TMenuItem(QObject* parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick)
            ErrorDisplay::guard([this] { OnClick(this); });
    });
}

TMainMenu::TMainMenu(QWidget* parent) : QMenuBar(parent)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), parent);
    connect(f10, &QShortcut::activated, this, &TMainMenu::enterKeyboardMode);
}

void TMainMenu::enterKeyboardMode()
{
    if (m_keyboardMode) {
        leaveKeyboardMode();
        return;
    }
    m_keyboardMode = true;
    if (QApplication::focusWidget() != this)
        m_returnFocus = QApplication::focusWidget();
    setFocus(Qt::MenuBarFocusReason);
    setActiveAction(actions().value(0));
}

void TMainMenu::leaveKeyboardMode()
{
    m_keyboardMode = false;
    setActiveAction(nullptr);
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::MenuBarFocusReason);
    else
        clearFocus();
}

void TMainMenu::keyPressEvent(QKeyEvent* event)
{
    // Alt alone enters Qt's own keyboard mode, which handles its keys itself.
    if (!m_keyboardMode) {
        QMenuBar::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down:
        // An item without sub-items runs at once, back in the control the keyboard came from.
        if (QAction* item = activeAction()) {
            leaveKeyboardMode();
            item->trigger();
        }
        return;
    case Qt::Key_Escape:
        leaveKeyboardMode();
        return;
    default:
        QMenuBar::keyPressEvent(event);
    }
}

void TMainMenu::focusOutEvent(QFocusEvent* event)
{
    // The mouse or Tab took the keyboard elsewhere: no item stays marked.
    if (m_keyboardMode && event->reason() != Qt::PopupFocusReason) {
        m_keyboardMode = false;
        setActiveAction(nullptr);
    }
    QMenuBar::focusOutEvent(event);
}
