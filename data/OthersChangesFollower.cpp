#include "OthersChangesFollower.h"

#include "ErrorSink.h"

#include <QThread>

OthersChangesFollower::OthersChangesFollower(TDataModule2& module) : m_module(module)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { refreshStale(); });
    connect(&module.ADOConnection1->othersChanges(), &OthersChangesSignal::changed, this,
            [this](const std::vector<OthersChange>& changes) { changed(changes); });
}

void OthersChangesFollower::changed(const std::vector<OthersChange>& changes)
{
    const StaleLists stale = m_module.listsChangedBy(changes);
    m_stale.disciplines |= stale.disciplines;
    m_stale.teachers |= stale.teachers;
    m_stale.loads |= stale.loads;
    if (m_stale.any() && !m_timer.isActive())
        m_timer.start(foldMs);
}

void OthersChangesFollower::refreshStale()
{
    // While a box waits for the user's answer about the rows shown (a delete's confirmation),
    // they stay as the user sees them: the box runs an event loop of its own.
    if (QThread::currentThread()->loopLevel() > 1) {
        m_timer.start(retryMs);
        return;
    }
    TADOConnection& connection = *m_module.ADOConnection1;
    // Cut off from the server, the lists wait for it: the connection reads them all again once
    // it is back, and the status line tells the user meanwhile.
    if (connection.cutOff()) {
        m_stale = {};
        return;
    }
    try {
        m_stale = m_module.refreshLists(m_module.withoutUnchangedLists(m_stale), false);
        connection.listsReadAgain();
    } catch (...) {
        // The lists keep the rows read before, and the next change or "Обновить" reads them
        // again. A server lost on the way is told by the status line alone, as the user did
        // nothing that needed it; any other failure is told.
        m_stale = {};
        if (!connection.cutOff())
            ErrorSink::report();
    }
    if (m_stale.any())
        m_timer.start(retryMs);
}
