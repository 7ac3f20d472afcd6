// Two copies of the program on one file: a save waits while the other copy writes, and gives up
// with a clear message only when the other copy keeps the file locked past the busy timeout,
// counted on the clock, once per user action. On a server a save held up by another session's
// lock gives up after the same time.

#include "BothEnginesFixture.h"
#include "BusyWait.h"
#include "EngineError.h"
#include "EngineSnapshot.h"
#include "UserAction.h"

#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const milliseconds kTimeout(BusyWait::timeoutMs);
// How late a busy box may come: the time-out and one second.
const milliseconds kDue = kTimeout + milliseconds(1000);

class BusyTest : public SqliteFixture {
protected:
    void SetUp() override
    {
        m_teachers = read("SELECT * FROM Преподаватель");
        m_renamed = m_teachers.rows[0];
        m_renamed[1] = QStringLiteral("Иванов Пётр Семёнович");
        // The other copy starts writing and holds the file's write lock.
        m_db.exec("BEGIN IMMEDIATE");
        m_db.exec("INSERT INTO Преподаватель (ФИО) VALUES ('Сидорова Мария')");
    }

    ResultSet m_teachers;
    RowValues m_renamed;
};

TEST_F(BusyTest, SaveWaitsForTheOtherWriterAndThenSucceeds)
{
    const milliseconds hold(400);
    std::thread other([&] {
        std::this_thread::sleep_for(hold);
        m_db.exec("COMMIT");
    });
    const Clock::time_point start = Clock::now();
    EXPECT_NO_THROW(m_connection.updateRow(m_teachers.columns, m_teachers.rows[0], m_renamed));
    const auto waited = Clock::now() - start;
    other.join();

    EXPECT_GE(waited, hold - milliseconds(50));
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель WHERE Код = ?", {m_teacher}).toString(),
              m_renamed[1].toString());
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Преподаватель").toLongLong(), 2);
}

TEST_F(BusyTest, SaveGivesUpAfterTheTimeoutSayingAnotherCopyIsWriting)
{
    const Clock::time_point start = Clock::now();
    try {
        m_connection.updateRow(m_teachers.columns, m_teachers.rows[0], m_renamed);
        FAIL() << "saved while the file was locked";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::busy);
        EXPECT_TRUE(error.message().contains(QStringLiteral("другая копия программы")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("Повторите")))
            << error.message().toStdString();
    }
    EXPECT_GE(Clock::now() - start, milliseconds(2500));
    m_db.exec("COMMIT");
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель WHERE Код = ?", {m_teacher}).toString(),
              QStringLiteral("Иванов Пётр Сергеевич"));

    // Once the other copy is done, the same save goes through.
    m_connection.updateRow(m_teachers.columns, m_teachers.rows[0], m_renamed);
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель WHERE Код = ?", {m_teacher}).toString(),
              m_renamed[1].toString());
}

// The application starts an action per key or click and drops the input of a wait; the engine
// gives each action one wait in all and tells each wait it begins.
TEST_F(BusyTest, OneActionWaitsOnceInAll)
{
    const auto save = [&] {
        const unsigned waitsBefore = UserAction::waits();
        const Clock::time_point start = Clock::now();
        try {
            m_connection.updateRow(m_teachers.columns, m_teachers.rows[0], m_renamed);
            ADD_FAILURE() << "saved while the file was locked";
        } catch (const EEngineError& error) {
            EXPECT_EQ(error.kind(), EEngineError::Kind::busy) << error.message().toStdString();
        }
        return std::pair(Clock::now() - start, UserAction::waits() != waitsBefore);
    };

    UserAction::begin();
    const auto [first, firstWaited] = save();
    EXPECT_GE(first, kTimeout - milliseconds(50));
    EXPECT_LE(first, kDue);
    EXPECT_TRUE(firstWaited);

    const auto [again, againWaited] = save();
    EXPECT_LT(again, milliseconds(500)) << "the same action waited twice";
    EXPECT_FALSE(againWaited);

    UserAction::begin();
    const auto [next, nextWaited] = save();
    EXPECT_GE(next, kTimeout - milliseconds(50));
    EXPECT_TRUE(nextWaited);
    m_db.exec("COMMIT");
}

// Reading needs no write lock: the teacher list opens while the other copy is writing.
TEST_F(BusyTest, ReadsGoOnWhileAnotherCopyWrites)
{
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(read("SELECT * FROM Преподаватель").rows.size(), 1u);
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    m_db.exec("COMMIT");
}

// A snapshot (what the totals read, on a thread of their own) while the other copy holds the file
// for itself alone: a read gives up within the time-out and one second, counted on the clock for
// the whole read, the file's opening included; the next read has a wait of its own and reads
// once the file is free.
TEST_F(BusyTest, SnapshotReadWaitsAtMostTheTimeoutInAll)
{
    m_db.exec("COMMIT");
    m_db.exec("BEGIN EXCLUSIVE");
    m_connection.open();
    const std::unique_ptr<EngineSnapshot> snapshot = m_connection.engine()->snapshot();
    const auto readTeachers = [&] {
        size_t rows = 0;
        snapshot->forEachRow(QStringLiteral("SELECT * FROM Преподаватель"),
                             [&rows](const RowValues&) { ++rows; });
        snapshot->finish();
        return rows;
    };

    const Clock::time_point start = Clock::now();
    try {
        readTeachers();
        ADD_FAILURE() << "read a file held by another program";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::busy) << error.message().toStdString();
    }
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, kTimeout - milliseconds(50));
    EXPECT_LE(waited, kDue);

    m_db.exec("COMMIT");
    EXPECT_EQ(readTeachers(), 2u);
}

// Another program holds what a save needs, on either engine: the save gives up within the
// time-out and one second, as busy, in Russian, and goes through once the other is done.
class HeldRowTest : public BothEnginesFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    HeldRowTest() : BothEnginesFixture(GetParam()) {}

    void SetUp() override
    {
        m_teachers = read("SELECT * FROM Преподаватель");
        m_renamed = m_teachers.rows[0];
        m_renamed[1] = QStringLiteral("Иванов Пётр Семёнович");
        if (m_kind == EngineKind::Sqlite) {
            m_db.exec("BEGIN IMMEDIATE");
            return;
        }
        m_db.exec("BEGIN");
        m_db.exec("UPDATE Преподаватель SET ФИО = ФИО WHERE Код = ?", {m_teacher});
    }

    ResultSet m_teachers;
    RowValues m_renamed;
};

TEST_P(HeldRowTest, SaveGivesUpWithinTheTimeoutAndOneSecond)
{
    // Should the save wait on without end, the other program lets go after a while, so the test
    // fails rather than hangs.
    std::promise<void> saveEnded;
    std::thread other([&, ended = saveEnded.get_future()] {
        if (ended.wait_for(std::chrono::seconds(10)) == std::future_status::timeout)
            m_db.exec("COMMIT");
    });
    UserAction::begin();
    const Clock::time_point start = Clock::now();
    try {
        m_connection.updateRow(m_teachers.columns, m_teachers.rows[0], m_renamed);
        ADD_FAILURE() << "saved while another program held the row";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::busy) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("другая копия программы")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("Повторите попытку")))
            << error.message().toStdString();
    }
    const auto waited = Clock::now() - start;
    saveEnded.set_value();
    other.join();
    EXPECT_GE(waited, kTimeout - milliseconds(50));
    EXPECT_LE(waited, kDue);

    m_db.exec("COMMIT");
    UserAction::begin();
    m_connection.updateRow(m_teachers.columns, m_teachers.rows[0], m_renamed);
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель WHERE Код = ?", {m_teacher}).toString(),
              m_renamed[1].toString());
}

// A save that met the other program's hold and went through once it let go counts as a wait of
// the user's action, as one that gave up does, so that the clicks queued meanwhile are dropped
// and not taken for clicks after it; a save that met nothing is no wait.
TEST_P(HeldRowTest, SaveThatWaitedCountsAsTheActionsWait)
{
    std::thread other([&] {
        std::this_thread::sleep_for(milliseconds(800));
        m_db.exec("COMMIT");
    });
    UserAction::begin();
    const unsigned held = UserAction::waits();
    m_connection.updateRow(m_teachers.columns, m_teachers.rows[0], m_renamed);
    other.join();
    EXPECT_NE(UserAction::waits(), held);
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель WHERE Код = ?", {m_teacher}).toString(),
              m_renamed[1].toString());

    UserAction::begin();
    const unsigned free = UserAction::waits();
    m_connection.updateRow(m_teachers.columns, m_renamed, m_teachers.rows[0]);
    EXPECT_EQ(UserAction::waits(), free);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, HeldRowTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

} // namespace
