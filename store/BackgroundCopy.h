#pragma once
// A copy of a whole database run in a thread of its own, so that the window's thread stays free
// meanwhile. The copy starts when the object is made; destroying the object abandons a copy
// still running and waits for its thread, which stops at its next step (a few milliseconds) and
// leaves nothing under the target's name. Made, used and destroyed on one thread, the GUI
// thread; `finished` is called there, once, when the copy has ended, unless the object was
// destroyed first.

#include "CopyProgress.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

class QThread;

class BackgroundCopy {
public:
    // Runs in the copy's thread; reports to and stops at the progress it gets.
    using Work = std::function<void(CopyProgress&)>;

    BackgroundCopy(Work work, std::function<void()> finished);
    ~BackgroundCopy();
    BackgroundCopy(const BackgroundCopy&) = delete;
    BackgroundCopy& operator=(const BackgroundCopy&) = delete;

    // True until `finished` has been called.
    bool running() const { return m_running; }
    const CopyProgress& progress() const { return m_progress; }
    // Asks the copy to stop at its next step; it then ends with EAbort.
    void abandon() { m_progress.abandon(); }
    // Once ended: rethrows what the copy threw (EAbort when it was abandoned); returns when the
    // copy is complete.
    void rethrowFailure() const;

private:
    CopyProgress m_progress;
    std::exception_ptr m_failure;
    bool m_running = true;
    std::function<void()> m_finished;
    std::unique_ptr<QThread> m_thread;
    // Receives the thread's end on the owner's thread; gone first, so a late end calls nothing.
    QObject m_receiver;
};
