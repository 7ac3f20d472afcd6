#pragma once
// One moment's state of a PostgreSQL database, for reading it whole: a connection of its own in
// a read-only REPEATABLE READ transaction, so every read through it sees the rows as they stood
// at its first read, whatever other connections commit meanwhile. A connection lost on the way
// fails the read rather than going on outside the transaction. The connection is made at the
// first read, on the thread that reads: a snapshot may be made on one thread and read on another,
// one at a time, and interrupt() may come from any thread. After finish() the next read begins a
// new transaction on the same connection (made anew when the server dropped it meanwhile).

#include "EngineSnapshot.h"
#include "PostgresConnection.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

struct pg_cancel;

class PostgresSnapshot : public EngineSnapshot {
public:
    // Connects nowhere yet. Destroyed before finish(), it closes the connection, which ends the
    // transaction.
    explicit PostgresSnapshot(const QString& conninfo);
    PostgresSnapshot(const PostgresSnapshot&) = delete;
    PostgresSnapshot& operator=(const PostgresSnapshot&) = delete;
    ~PostgresSnapshot() override;

    // Runs `select` (no parameters) and hands each of its rows to `take`, in order. The rows
    // come a batch at a time, so a table of millions of rows is never held whole. The first read
    // throws EEngineError naming the server and the reason when it cannot connect.
    void forEachRow(const QString& select,
                    const std::function<void(const RowValues&)>& take) override;
    // Ends the transaction. Throws EEngineError when it did not last from the first read to
    // here, since what was read is then not one moment's state.
    void finish() override;
    std::unique_ptr<EngineStatement> prepare(const QString& select) override;
    // Asks the server to cancel the statement it runs for this snapshot (libpq's cancel request,
    // safe from another thread) and refuses every later read.
    void interrupt() noexcept override;

private:
    // The connection, checked to be still inside the transaction; connects and begins the
    // transaction at a moment's first read.
    PostgresConnection& inTransaction();
    void begin();

    PostgresConnection m_connection;
    bool m_inTransaction = false;
    // Guards m_cancel, which is made for each new connection on the reading thread and used by
    // interrupt() on another.
    std::mutex m_cancelMutex;
    pg_cancel* m_cancel = nullptr;
    int m_cancelFor = 0; // the server process of the connection m_cancel was made for
    std::atomic<bool> m_interrupted{false};
};
