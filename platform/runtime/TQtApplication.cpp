#include "TQtApplication.h"

#include "ErrorDisplay.h"
#include "UserAction.h"

namespace {

// The events by which a user asks for something: each starts an action of its own.
bool startsAnAction(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQtApplication::notify(QObject* receiver, QEvent* event)
{
    if (startsAnAction(event->type()))
        UserAction::begin();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorDisplay::showCurrent();
        return false;
    }
}
