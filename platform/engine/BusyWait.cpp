#include "BusyWait.h"

#include "UserAction.h"

bool BusyWait::mayWait()
{
    if (m_action != UserAction::current()) {
        m_action = UserAction::current();
        m_waitedMs = 0;
    }
    return !m_off && m_waitedMs < timeoutMs;
}
