#pragma once
// One moment's state of a database file: a read-only connection of its own in a read
// transaction, so every read sees the file as it stood at the first read. The file is opened at
// the first read, on the thread that reads: a snapshot may be made on one thread and read on
// another (one at a time), and interrupt() may come from any thread. After finish() the next read
// begins a new read transaction on the connection kept open, whose page cache SQLite keeps while
// the file is unchanged.

#include "EngineSnapshot.h"

#include <QDeadlineTimer>
#include <atomic>
#include <memory>

class SqliteEngine;

class SqliteSnapshot : public EngineSnapshot {
public:
    explicit SqliteSnapshot(QString absolutePath);
    ~SqliteSnapshot() override;

    // The first read throws EEngineError when the file is missing or not a database.
    void forEachRow(const QString& select,
                    const std::function<void(const RowValues&)>& take) override;
    std::unique_ptr<EngineStatement> prepare(const QString& select) override;
    void finish() override;
    void interrupt() noexcept override;

private:
    // The connection, opened and in a read transaction; throws once interrupted.
    SqliteEngine& file();
    // SQLite's progress handler: a nonzero answer stops the statement that runs.
    static int stopWhenInterrupted(void* snapshot);
    // SQLite's busy handler: waits for another connection's lock in short steps, at most the
    // busy time-out in all within one read (its opening of the file included), counted on the
    // clock from the read's first wait as the engine counts a user action's, and no longer once
    // interrupted.
    static int waitUnlessInterrupted(void* snapshot, int);

    const QString m_path;
    std::unique_ptr<SqliteEngine> m_file;
    bool m_inTransaction = false;
    bool m_waitStarted = false; // the read in progress has waited; it may until m_waitEnds
    QDeadlineTimer m_waitEnds;
    std::atomic<bool> m_interrupted{false};
};
