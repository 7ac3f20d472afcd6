#pragma once
// A form's main menu: a menu bar whose top-level items run their handler when clicked. The
// keyboard reaches it as on the desktop: Alt with an item's underlined letter runs that item;
// F10 (as Alt pressed and released alone) moves into the bar, where the arrows choose an item,
// Enter runs it and Esc, or F10 again, goes back to the control that had the keyboard.

#include "TComponent.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <functional>

class TMenuItem : public QAction, public TComponent {
    Q_OBJECT
public:
    explicit TMenuItem(QObject* parent);
    // Raised when the item is chosen; an error it raises is shown by the error display.
    std::function<void(QObject* sender)> OnClick;
};

class TMainMenu : public QMenuBar, public TComponent {
    Q_OBJECT
public:
    // `parent` is the form: F10 anywhere in it moves into the bar.
    explicit TMainMenu(QWidget* parent);
    // A top-level item without sub-items: a click on it in the bar runs its handler at once.
    void addItem(TMenuItem* item) { addAction(item); }
    // Moves the keyboard into the bar, on its first item, or back out of it, as F10 does.
    void enterKeyboardMode();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void leaveKeyboardMode();

    bool m_keyboardMode = false; // entered with F10
    QPointer<QWidget> m_returnFocus;
};
