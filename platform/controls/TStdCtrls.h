#pragma once
// The plain controls of a stored form: a label, a single-line edit and a push button.

#include "TComponent.h"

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
