#pragma once
// The plain controls of a stored form: a label, a single-line edit, a push button and a
// drop-down list.

#include "TComponent.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

class TLabel : public QLabel, public TComponent {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent) : QLabel(parent) {}
};

class TEdit : public QLineEdit, public TComponent {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent) : QLineEdit(parent) {}
};

// A push button that is never a default button: Enter elsewhere does not press it.
class TButton : public QPushButton, public TComponent {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent);
    // Raised on a click; an error it raises is shown by the error display.
    std::function<void(QObject* sender)> OnClick;
};

// A drop-down list of fixed entries: the user picks one and types none.
class TComboBox : public QComboBox, public TComponent {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent);
    // Raised when the box takes the focus and before its list drops down, so that its entries
    // can be read anew; an error it raises is shown by the error display.
    std::function<void(QObject* sender)> OnDropDown;
    // Raised when the user picked an entry; an error it raises is shown by the error display.
    std::function<void(QObject* sender)> OnChange;

    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void dropDown();
};
