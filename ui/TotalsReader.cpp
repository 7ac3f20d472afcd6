#include "TotalsReader.h"

#include "Engine.h"

#include <mutex>

// What the reading thread and the window's thread share: the snapshot, interrupted from the
// window's thread while it is read, and kept for the next run once its read has ended well.
struct TotalsReader::Run {
    std::mutex mutex;
    std::unique_ptr<EngineSnapshot> snapshot;
    bool interrupted = false;
    bool idle = false; // read, finished, and not to be touched by the reading thread again

    void interrupt()
    {
        const std::lock_guard lock(mutex);
        interrupted = true;
        if (snapshot && !idle)
            snapshot->interrupt();
    }
    // Called by the reading thread after a read that ended well: an interrupted snapshot refuses
    // every later read and goes.
    void keep()
    {
        const std::lock_guard lock(mutex);
        if (interrupted)
            snapshot.reset();
        idle = true;
    }
    void drop()
    {
        const std::lock_guard lock(mutex);
        snapshot.reset();
    }
    std::unique_ptr<EngineSnapshot> takeIdle()
    {
        const std::lock_guard lock(mutex);
        return idle ? std::move(snapshot) : nullptr;
    }
};

TotalsReader::~TotalsReader()
{
    stop();
}

void TotalsReader::start(Engine& engine, const ReportPeriod& period)
{
    std::unique_ptr<EngineSnapshot> kept =
        m_run && m_engine == &engine ? m_run->takeIdle() : nullptr;
    stop();
    auto run = std::make_shared<Run>();
    // A snapshot connects at its first read, on the reading thread.
    run->snapshot = kept ? std::move(kept) : engine.snapshot();
    m_run = run;
    m_engine = &engine;
    const quint64 generation = ++m_generation;
    m_running = true;
    m_thread = std::thread([this, run, period, generation] {
        try {
            TotalsMoment moment = TotalsQuery::readMoment(*run->snapshot, period);
            run->snapshot->finish();
            run->keep();
            deliver(generation, [this, moment] { emit read(moment); });
        } catch (...) {
            run->drop();
            deliver(generation, [this, error = std::current_exception()] { emit failed(error); });
        }
    });
}

void TotalsReader::cancel()
{
    ++m_generation;
    m_running = false;
    if (m_run)
        m_run->interrupt();
}

void TotalsReader::stop()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
    m_run.reset();
}

void TotalsReader::deliver(quint64 generation, const std::function<void()>& answer)
{
    // Runs on the reading thread; the answer runs on this object's thread, unless a newer read
    // or a cancel came first. The destructor joins the reading thread before this object goes,
    // and Qt drops an answer still queued for an object destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, generation, answer] {
            if (generation != m_generation)
                return;
            m_running = false;
            answer();
        },
        Qt::QueuedConnection);
}
