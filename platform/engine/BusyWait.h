#pragma once
// How long an engine waits for another connection that holds what a statement needs: at most
// the time-out in all within one user action (see UserAction), counted on the clock from the
// action's first wait, so that one action never freezes the window longer than that, and not at
// all while a BusyWait::Off lives.

#include <QDeadlineTimer>

class BusyWait {
public:
    static constexpr int timeoutMs = 3000;

    // Whether to wait some more now; each true is counted as a wait (UserAction::waiting).
    bool mayWait();

    // While it lives, a busy database fails at once instead of being waited for.
    class Off {
    public:
        explicit Off(BusyWait& wait) : m_wait(wait), m_was(wait.m_off) { m_wait.m_off = true; }
        ~Off() { m_wait.m_off = m_was; }
        Off(const Off&) = delete;
        Off& operator=(const Off&) = delete;

    private:
        BusyWait& m_wait;
        bool m_was;
    };

private:
    bool m_off = false;
    unsigned m_action = ~0u;
    QDeadlineTimer m_deadline;
};
