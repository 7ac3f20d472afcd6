/*
 * Reads through a connection that is opened on demand and kept in a transaction until finish().
 * Every read passes through file(), which checks the interruption flag, opens the file and begins
 * the transaction as needed. Two callbacks given to SQLite look at the same atomic flag, so an
 * interruption also reaches a statement that is running or waiting for a lock.
 */
#include "SqliteSnapshot.h"

#include "BusyWait.h"
#include "SqliteEngine.h"
#include "SqliteMessages.h"

#include <sqlite3.h>

namespace {

// Virtual machine steps between two looks at the flag: a few microseconds of work.
constexpr int kStepsBetweenChecks = 1000;
// One sleep of the busy handler, so also roughly how long an interruption may go unnoticed while
// waiting.
constexpr int kBusyStepMs = 10;

} // namespace

SqliteSnapshot::SqliteSnapshot(QString absolutePath) : m_path(std::move(absolutePath)) {}

// Defined here because destroying m_file needs the complete SqliteEngine, which the header only
// declares.
SqliteSnapshot::~SqliteSnapshot() = default;

SqliteEngine& SqliteSnapshot::file()
{
    if (m_interrupted.load())
        throw SqliteMessages::lastError(m_file ? m_file->handle() : nullptr, SQLITE_INTERRUPT);
    if (!m_inTransaction)
        m_waitStarted = false; // a read of its own: its wait is counted anew
    if (!m_file) {
        m_file = SqliteEngine::openReadOnly(m_path, &SqliteSnapshot::waitUnlessInterrupted, this);
        // The handler asks the flag rather than sqlite3_interrupt() being called from another
        // thread, which would race with the connection's closing.
        sqlite3_progress_handler(m_file->handle(), kStepsBetweenChecks,
                                 &SqliteSnapshot::stopWhenInterrupted, this);
    }
    if (!m_inTransaction) {
        // A plain BEGIN takes no lock; SQLite fixes the state that is seen at the first SELECT
        // after it. The flag is set after it succeeds, so a failure lets the next read try again.
        m_file->executeScript(QStringLiteral("BEGIN"));
        m_inTransaction = true;
    }
    return *m_file;
}

int SqliteSnapshot::stopWhenInterrupted(void* snapshot)
{
    return static_cast<SqliteSnapshot*>(snapshot)->m_interrupted.load() ? 1 : 0;
}

// Returning 0 makes SQLite give up with SQLITE_BUSY, and 1 makes it try the lock again. The
// attempt number is ignored, because the limit is counted on the clock.
int SqliteSnapshot::waitUnlessInterrupted(void* snapshot, int)
{
    auto* self = static_cast<SqliteSnapshot*>(snapshot);
    if (self->m_interrupted.load())
        return 0;
    if (!self->m_waitStarted) {
        self->m_waitStarted = true;
        self->m_waitEnds = QDeadlineTimer(BusyWait::timeoutMs, Qt::PreciseTimer);
    }
    if (self->m_waitEnds.hasExpired())
        return 0;
    sqlite3_sleep(kBusyStepMs);
    return 1;
}

void SqliteSnapshot::forEachRow(const QString& select,
                                const std::function<void(const RowValues&)>& take)
{
    const std::unique_ptr<EngineStatement> statement = prepare(select);
    RowValues row;
    while (statement->step()) {
        statement->readRow(row);
        take(row);
    }
    statement->reset();
}

std::unique_ptr<EngineStatement> SqliteSnapshot::prepare(const QString& select)
{
    return file().prepare(select);
}

void SqliteSnapshot::finish()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    m_file->executeScript(QStringLiteral("COMMIT"));
}

void SqliteSnapshot::interrupt() noexcept
{
    // Nothing clears the flag, so file() refuses every later read of this snapshot.
    m_interrupted.store(true);
}
