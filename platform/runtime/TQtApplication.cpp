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
    // Only the events that the main loop takes from its queue: an event that a handler sends
    // on, or that a box's own loop takes, is part of that handler's work.
    const bool fromTheLoop = m_depth == 0;
    if (fromTheLoop && m_staleInput.drops(event))
        return true;
    if (startsAnAction(event->type()))
        UserAction::begin();
    const unsigned waitsBefore = UserAction::waits();
    bool handled = false;
    ++m_depth;
    try {
        handled = QApplication::notify(receiver, event);
    } catch (...) {
        ErrorDisplay::showCurrent();
    }
    --m_depth;
    if (fromTheLoop && UserAction::waits() != waitsBefore)
        m_staleInput.dropQueued();
    return handled;
}
