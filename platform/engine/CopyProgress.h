#pragma once
// How far a copy of a whole database has come, and the request to abandon it: written by the
// thread that copies, read and set by any other. An abandoned copy stops at its next step by
// throwing EAbort and leaves nothing under the target's name.

#include <atomic>

class CopyProgress {
public:
    // Units (pages of a file) copied so far out of `total`; `total` is 0 while unknown.
    void report(long long done, long long total)
    {
        m_total.store(total, std::memory_order_relaxed);
        m_done.store(done, std::memory_order_relaxed);
    }
    long long done() const { return m_done.load(std::memory_order_relaxed); }
    long long total() const { return m_total.load(std::memory_order_relaxed); }

    void abandon() { m_abandoned.store(true); }
    bool abandoned() const { return m_abandoned.load(); }
    // Throws EAbort once the copy is abandoned; the copying thread calls it between steps.
    void stopIfAbandoned() const;

private:
    std::atomic<long long> m_done{0};
    std::atomic<long long> m_total{0};
    std::atomic<bool> m_abandoned{false};
};
