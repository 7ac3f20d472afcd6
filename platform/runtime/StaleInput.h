#pragma once
// Input that came while the program waited for another connection (a busy file) is dropped, not
// acted upon as if it came after: while the window did not answer, the user's clicks and keys
// only queued up. Once the handling of an event has waited, dropQueued() takes every event
// already queued from the queue and drops the clicks, keys, wheel turns and close requests among
// them; the other events (painting, queued calls) are handled as usual. A mouse button whose
// press was dropped has its release dropped too, whenever it comes.
// Runs on the GUI thread; the Qt application asks it before each event of its own loop.

#include <QEvent>

class StaleInput {
public:
    // Whether `event`, taken from the queue by the loop itself, is to be dropped.
    bool drops(QEvent* event);
    // Handles the events queued now, dropping the input among them; nothing while it is already
    // doing so.
    void dropQueued();

private:
    bool m_dropping = false;
    Qt::MouseButtons m_droppedPresses;
};
