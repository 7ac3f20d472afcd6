#pragma once
// One moment's state of a PostgreSQL database, for reading it whole: a connection of its own in
// a read-only REPEATABLE READ transaction, so every read through it sees the rows as they stood
// at its first read, whatever other connections commit meanwhile. A connection lost on the way
// fails the read rather than going on outside the transaction. It may be made on one thread and
// read on another, one at a time; interrupt() may come from any thread.

#include "EngineSnapshot.h"
#include "PostgresConnection.h"

#include <QString>
#include <atomic>
#include <functional>

struct pg_cancel;

class PostgresSnapshot : public EngineSnapshot {
public:
    // Connects and begins the transaction; throws EEngineError naming the server and the reason.
    // Destroyed before finish(), it closes the connection, which ends the transaction.
    explicit PostgresSnapshot(const QString& conninfo);
    PostgresSnapshot(const PostgresSnapshot&) = delete;
    PostgresSnapshot& operator=(const PostgresSnapshot&) = delete;
    ~PostgresSnapshot() override;

    // Runs `select` (no parameters) and hands each of its rows to `take`, in order. The rows
    // come a batch at a time, so a table of millions of rows is never held whole.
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
    // The connection, checked to be still inside the transaction.
    PostgresConnection& inTransaction();

    PostgresConnection m_connection;
    // Made while the connection is fresh, so that another thread never touches the connection.
    pg_cancel* m_cancel = nullptr;
    std::atomic<bool> m_interrupted{false};
};
