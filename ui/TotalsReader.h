#pragma once
// Reads the totals window's figures away from the window's thread: every read takes a snapshot
// of its own (one moment's state on a connection of its own) and runs on a thread of its own;
// the answer comes back on the thread that started it. A newer read or cancel() stops the one
// running, and its answer is never delivered. Destroyed, it stops the read and waits for its
// thread, so closing the program during a read neither hangs on the sums nor crashes.

#include "TotalsQuery.h"

#include <QObject>
#include <exception>
#include <memory>
#include <thread>

class Engine;

class TotalsReader : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TotalsReader() override;

    // Starts reading `period` from a snapshot of `engine`, which is made here, on the caller's
    // thread; throws EEngineError when it cannot be made. Stops a read still running first.
    void start(Engine& engine, const ReportPeriod& period);
    // Stops the read running; nothing of it is delivered.
    void cancel();
    bool running() const { return m_running; }

signals:
    void read(const TotalsMoment& moment);
    // The read failed; `error` is what it threw.
    void failed(const std::exception_ptr& error);

private:
    struct Run;
    // Interrupts the read running and waits for its thread.
    void stop();
    void deliver(quint64 generation, const std::function<void()>& answer);

    std::shared_ptr<Run> m_run;
    std::thread m_thread;
    quint64 m_generation = 0;
    bool m_running = false;
};
