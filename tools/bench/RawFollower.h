#pragma once
// The raw counterpart of a window that follows others' changes: a thread with a connection of its
// own that waits for a change as a raw client would and then re-reads one teacher's load rows
// (loadRowsStatement). On a file it asks `PRAGMA data_version` every `pollMs`; on a server it
// LISTENs on the channel that the tables' triggers send on, as the program does, and sleeps in
// poll() on the connection's socket until told; one connection listens and reads.

#include "LoadRowWriter.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

class RawFollower {
public:
    using Time = std::chrono::steady_clock::time_point;

    // Connects in the constructor (throws when it cannot) and starts following.
    RawFollower(const QString& folder, const LoadTarget& target, int pollMs);
    ~RawFollower();
    RawFollower(const RawFollower&) = delete;
    RawFollower& operator=(const RawFollower&) = delete;

    // When a re-read first held the row `key`, waiting at most `timeout` for it.
    std::optional<Time> seenAt(qint64 key, std::chrono::milliseconds timeout);
    // The re-reads made so far.
    int reReads() const { return m_reReads; }

    // The connection that says when something changed and reads the rows, one per engine.
    class Source;

private:
    void follow();
    void reRead();

    LoadTarget m_target;
    int m_pollMs;
    std::unique_ptr<Source> m_source;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reReads{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<qint64, Time>
        m_firstSeen; // each row's key and the end of the re-read that held it first
    std::thread m_thread;
};
