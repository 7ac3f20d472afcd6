#include "TotalsReader.h"

#include "Engine.h"

#include <mutex>

// What the reading thread and the window's thread share: the snapshot, interrupted from the
// window's thread only while the reading thread has not dropped it.
struct TotalsReader::Run {
    std::mutex mutex;
    std::unique_ptr<EngineSnapshot> snapshot;

    void interrupt()
    {
        const std::lock_guard lock(mutex);
        if (snapshot)
            snapshot->interrupt();
    }
    void drop()
    {
        const std::lock_guard lock(mutex);
        snapshot.reset();
    }
};

TotalsReader::~TotalsReader()
{
    stop();
}

void TotalsReader::start(Engine& engine, const ReportPeriod& period)
{
    stop();
    auto run = std::make_shared<Run>();
    run->snapshot = engine.snapshot();
    m_run = run;
    const quint64 generation = ++m_generation;
    m_running = true;
    m_thread = std::thread([this, run, period, generation] {
        try {
            TotalsMoment moment = TotalsQuery::readMoment(*run->snapshot, period);
            run->snapshot->finish();
            run->drop();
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
