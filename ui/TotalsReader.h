#pragma once
// Reads the totals window's figures away from the window's thread: every read runs on a thread
// of its own, from one moment's state of the database (a snapshot, on a connection of the
// reader's own, which is made or connected on that thread, so the window never waits for it);
// the answer comes back on the thread that started it. A newer read or cancel() stops the one
// running, and its answer is never delivered. A read that ended well leaves its connection open
// for the next one, as its cache makes a reading again cheaper. Destroyed, it stops the read and
// waits for its thread, so closing the program during a read neither hangs on the sums nor
// crashes.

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

    // Starts reading `period` from a snapshot of `engine`; stops a read still running first. The
    // snapshot's failures, also a connection that cannot be made, come as failed().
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
    // The engine whose snapshot the last run holds.
    const Engine* m_engine = nullptr;
    quint64 m_generation = 0;
    bool m_running = false;
};
