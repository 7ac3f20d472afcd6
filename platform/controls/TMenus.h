#pragma once
// A form's main menu: a menu bar whose top-level items run their handler when clicked.

#include "TComponent.h"

#include <QAction>
#include <QMenuBar>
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
    explicit TMainMenu(QWidget* parent) : QMenuBar(parent) {}
    // A top-level item without sub-items: a click on it in the bar runs its handler at once.
    void addItem(TMenuItem* item) { addAction(item); }
};
