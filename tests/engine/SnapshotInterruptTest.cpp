// A snapshot's read stopped from another thread, as the totals window stops its reading on
// "Отмена" or when the program closes: the read fails at once, whether the engine is computing
// or waiting for another connection's lock, and the snapshot reads nothing after it.

#include "BothEnginesFixture.h"
#include "Engine.h"
#include "EngineError.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

namespace {

// Far below what the reads below take when nothing stops them: minutes of computing, or the
// three seconds of waiting for a lock.
constexpr qint64 kPromptMs = 1000;

enum class Hold { computing, waitingForLock };

struct InterruptCase {
    const char* name;
    EngineKind engine;
    Hold hold;
};

const InterruptCase kCases[] = {
    {"SqliteComputing", EngineKind::Sqlite, Hold::computing},
    {"SqliteWaitingForLock", EngineKind::Sqlite, Hold::waitingForLock},
    {"PostgresqlComputing", EngineKind::Postgresql, Hold::computing},
    {"PostgresqlWaitingForLock", EngineKind::Postgresql, Hold::waitingForLock},
};

class SnapshotInterruptTest : public BothEnginesFixture,
                              public ::testing::WithParamInterface<InterruptCase> {
protected:
    SnapshotInterruptTest() : BothEnginesFixture(GetParam().engine) {}

    QString longRead() const
    {
        if (GetParam().hold == Hold::waitingForLock)
            return QStringLiteral("SELECT count(*) FROM Тарвело");
        if (m_kind == EngineKind::Postgresql)
            return QStringLiteral("SELECT pg_sleep(60)");
        return QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                              "WHERE i < 10000000000) SELECT count(*) FROM c");
    }
    // Another connection takes the lock that the read must wait for.
    void holdLock()
    {
        if (m_kind == EngineKind::Sqlite) {
            m_db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            m_db.exec(QStringLiteral("BEGIN"));
            m_db.exec(QStringLiteral("LOCK TABLE Тарвело IN ACCESS EXCLUSIVE MODE"));
        }
    }
    // Whether the server runs the read now (computing or waiting), as far as it can be seen.
    bool serverRunsTheRead() const
    {
        if (m_kind == EngineKind::Sqlite)
            return true;
        // Inside the lock's transaction the server shows the activity as of the first look,
        // unless told to look again.
        m_db.scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return m_db.scalar(QStringLiteral(
                               "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                               "AND query LIKE '%pg_sleep(60)%' AND pid <> pg_backend_pid() "
                               "OR wait_event_type = 'Lock'"))
                   .toLongLong()
               > 0;
    }
};

INSTANTIATE_TEST_SUITE_P(Holds, SnapshotInterruptTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SnapshotInterruptTest, StopsTheReadAtOnceAndEveryLaterOne)
{
    m_connection.open();
    std::unique_ptr<EngineSnapshot> snapshot = m_connection.engine()->snapshot();
    if (GetParam().hold == Hold::waitingForLock)
        holdLock();

    // The file engine waits for the lock as it opens the file, at the first prepare.
    std::atomic<bool> began{false};
    std::atomic<bool> failed{false};
    std::atomic<qint64> endedAtMs{-1};
    QElapsedTimer clock;
    clock.start();
    std::jthread reader([&] {
        try {
            began = true;
            snapshot->prepare(longRead())->step();
        } catch (const EEngineError&) {
            failed = true;
        }
        endedAtMs = clock.elapsed();
    });
    QElapsedTimer waited;
    waited.start();
    while (!(began && serverRunsTheRead()) && waited.elapsed() < 10000)
        std::this_thread::yield();
    ASSERT_TRUE(began) << "the read never began";
    EXPECT_EQ(endedAtMs.load(), -1) << "the read ended before it was interrupted";

    const qint64 interruptedAtMs = clock.elapsed();
    snapshot->interrupt();
    reader.join();
    EXPECT_TRUE(failed);
    EXPECT_LT(endedAtMs.load() - interruptedAtMs, kPromptMs);
    EXPECT_THROW(snapshot->prepare(QStringLiteral("SELECT 1")), EEngineError);

    if (GetParam().hold == Hold::waitingForLock)
        m_db.exec(QStringLiteral("ROLLBACK"));
}

} // namespace
