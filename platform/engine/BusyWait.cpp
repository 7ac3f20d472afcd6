/*
 * Grants or refuses one more wait, against a deadline that restarts only when the user action
 * changes.
 */
#include "BusyWait.h"

#include "UserAction.h"

bool BusyWait::mayWait()
{
    if (m_off)
        return false;
    if (m_action != UserAction::current()) {
        m_action = UserAction::current();
        m_deadline = QDeadlineTimer(timeoutMs, Qt::PreciseTimer);
    }
    if (m_deadline.hasExpired())
        return false;
    UserAction::waiting();
    return true;
}
