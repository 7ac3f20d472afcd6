// Two copies of the program on one file: a save waits while the other copy writes, and gives up
// with a clear message only when the other copy keeps the file locked past the busy timeout.

#include "BothEnginesFixture.h"
#include "EngineError.h"

#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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

// Reading needs no write lock: the teacher list opens while the other copy is writing.
TEST_F(BusyTest, ReadsGoOnWhileAnotherCopyWrites)
{
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(read("SELECT * FROM Преподаватель").rows.size(), 1u);
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    m_db.exec("COMMIT");
}

} // namespace
