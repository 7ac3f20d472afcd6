// A snapshot of the server reads whole tables a batch at a time, every row in order, as they
// stood at its first read; when the server ends its connection, the next read fails with a clear
// message instead of going on, unnoticed, on a new connection outside the snapshot.

#include "PostgresSnapshot.h"
#include "EngineError.h"
#include "TempServerDatabase.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// As many rows as two whole batches, so the last batch read is empty.
constexpr int kTeachers = 10000;

std::vector<qint64> keysOf(PostgresSnapshot& snapshot)
{
    std::vector<qint64> keys;
    snapshot.forEachRow(QStringLiteral("SELECT Код FROM Преподаватель ORDER BY Код"),
                        [&keys](const RowValues& row) { keys.push_back(row.at(0).toLongLong()); });
    return keys;
}

TEST(PostgresSnapshotTest, ReadsAsOfItsFirstReadAndFailsOnceItsConnectionIsLost)
{
    TempServerDatabase server;
    server.exec(QStringLiteral("INSERT INTO Преподаватель (ФИО) SELECT 'Преподаватель ' || n "
                               "FROM generate_series(1, %1) AS n")
                    .arg(kTeachers));
    PostgresSnapshot snapshot(server.conninfo());
    std::vector<qint64> expected(kTeachers);
    for (int i = 0; i < kTeachers; ++i)
        expected[size_t(i)] = i + 1;
    EXPECT_EQ(keysOf(snapshot), expected);

    server.exec(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Новикова Ольга')"));
    EXPECT_EQ(keysOf(snapshot), expected);

    const QString snapshotBackend =
        QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() "
                       "AND state = 'idle in transaction'");
    server.exec(QStringLiteral("SELECT pg_terminate_backend(pid) ") + snapshotBackend);
    for (int i = 0; i < 500; ++i) {
        if (server.scalar(QStringLiteral("SELECT count(*) ") + snapshotBackend).toLongLong() == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The first read may meet the dying connection itself; every read after it finds a new
    // connection outside the snapshot and refuses.
    EXPECT_THROW(keysOf(snapshot), EEngineError);
    try {
        keysOf(snapshot);
        FAIL() << "read on a new connection outside the snapshot";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("прервалось")))
            << error.message().toStdString();
    }
    EXPECT_THROW(snapshot.finish(), EEngineError);
}

} // namespace
