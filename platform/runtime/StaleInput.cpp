#include "StaleInput.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// How long the queued events may take at most, should something keep adding to the queue.
constexpr int kQueueBoundMs = 500;

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

bool StaleInput::drops(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<const QMouseEvent*>(event)->button();
        if (!m_droppedPresses.testFlag(button))
            return false;
        m_droppedPresses.setFlag(button, false);
        event->ignore();
        return true;
    }
    if (!m_dropping || !isInput(type))
        return false;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        m_droppedPresses |= static_cast<const QMouseEvent*>(event)->button();
    // An accepted shortcut override keeps a shortcut from firing on the key; a close request
    // left unaccepted keeps its window open.
    event->setAccepted(type == QEvent::ShortcutOverride);
    return true;
}

void StaleInput::dropQueued()
{
    if (m_dropping)
        return;
    m_dropping = true;
    // Timers and sockets wait for the next turn of the loop: only what is queued now is taken.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers
                                        | QEventLoop::ExcludeSocketNotifiers,
                                    kQueueBoundMs);
    m_dropping = false;
}
