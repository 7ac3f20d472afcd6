// Others' changes to a local database file wake the program through the file system, with no
// timer ticking while nothing changes: the commit of another program still arrives, also one
// that goes to a write-ahead log made after the program opened the file, and a companion file
// (journal, log) deleted, made anew or renamed over is watched again. The tables' fingerprint
// tells a changed table from one left as it was.

#include "BothEnginesFixture.h"
#include "DatabaseFileWatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWithinMs = 3000;
// Longer than the feed's short look once more after the file moved, so that every look due
// after a change has come and gone.
constexpr int kQuietMs = 1000;

// Counts the timer events the GUI thread delivers, to any object.
class TimerEventCount : public QObject {
public:
    TimerEventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerEventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

class FileFeedTest : public SqliteFixture {
protected:
    FileFeedTest()
    {
        m_connection.open();
        QObject::connect(&m_connection.othersChanges(), &OthersChangesSignal::changed,
                         [this](const std::vector<OthersChange>&) { ++told; });
    }

    bool toldWithin()
    {
        return QTest::qWaitFor([this] { return told > 0; }, kWithinMs);
    }
    void update(int conducted)
    {
        m_db.exec(QStringLiteral("UPDATE Тарвело SET Проведено = ? WHERE Код = ?"),
                  {conducted, m_load});
    }

    int told = 0;
};

TEST_F(FileFeedTest, IdleFileRunsNoTimerAndAChangeStillArrives)
{
    QTest::qWait(kQuietMs); // the looks after the fixture's own rows are done
    TimerEventCount timers;
    QTest::qWait(kQuietMs);
    EXPECT_EQ(timers.count, 0) << "a timer ticks while nothing changes";
    EXPECT_EQ(told, 0);

    update(31);
    EXPECT_TRUE(toldWithin()) << "another program's commit did not arrive";
}

// A write-ahead log is a file of its own, made once another program turns the file to it; its
// commits change the log alone, never the database file.
TEST_F(FileFeedTest, CommitsToALogMadeLaterArrive)
{
    EXPECT_EQ(m_db.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString(),
              QStringLiteral("wal"));
    for (int conducted : {41, 42, 43}) {
        SCOPED_TRACE(conducted);
        QTest::qWait(kQuietMs);
        told = 0;
        update(conducted);
        EXPECT_TRUE(toldWithin()) << "a commit into the log did not arrive";
    }
}

// The fingerprint of a table moves with every change of its rows, also one that keeps a value's
// size, and stays while the table is left alone; on our schema and on the bare tables.
class FingerprintTest : public ::testing::TestWithParam<TempDatabase::Schema> {};

TEST_P(FingerprintTest, MovesWithTheTablesRowsAlone)
{
    TempDatabase file(GetParam());
    const qint64 teacher =
        file.insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван')"));
    TADOConnection connection;
    connection.ConnectionString = file.connectionString();
    connection.FollowOthersChanges = false;
    connection.open();
    const auto teachers = [&] {
        return connection.tableFingerprint(QStringLiteral("Преподаватель"));
    };
    ASSERT_TRUE(teachers().has_value());
    const struct {
        const char* what;
        QString sql;
        bool moves;
    } cases[] = {
        {"nothing changed", QString(), false},
        {"another table's row added",
         QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72)"), false},
        {"a name changed to one of the same length",
         QStringLiteral("UPDATE Преподаватель SET ФИО = 'Иванов Илья' WHERE Код = %1").arg(teacher),
         true},
        {"a row added", QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Петров Пётр')"),
         true},
        {"a name emptied",
         QStringLiteral("UPDATE Преподаватель SET ФИО = NULL WHERE Код = %1").arg(teacher), true},
        {"a row deleted", QStringLiteral("DELETE FROM Преподаватель WHERE Код = %1").arg(teacher),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<quint64> before = teachers();
        if (!c.sql.isEmpty())
            file.exec(c.sql);
        EXPECT_EQ(teachers() != before, c.moves);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemas, FingerprintTest,
                         ::testing::Values(TempDatabase::Schema::ours, TempDatabase::Schema::bare),
                         [](const auto& info) {
                             return info.param == TempDatabase::Schema::ours ? "ours" : "bare";
                         });

// A companion of the database file is watched under its present identity, however it came to
// be: each case changes the folder, then writes into the companion alone, which only a watch of
// the companion itself sees.
TEST(DatabaseFileWatchTest, CompanionsAreWatchedAgainWhenMadeAnew)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("db.mdb"));
    const auto write = [](const QString& path, QIODevice::OpenMode mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(mode));
        file.write("page");
    };
    write(database, QIODevice::WriteOnly);
    write(database + QStringLiteral("-wal"), QIODevice::WriteOnly);
    int moved = 0;
    DatabaseFileWatch watch(database, [&] { ++moved; });
    ASSERT_TRUE(watch.watching());
    const struct {
        const char* what;
        QString companion;
        std::function<void()> makeAnew;
    } cases[] = {
        {"a journal made after the watch began", database + QStringLiteral("-journal"),
         [&] { write(database + QStringLiteral("-journal"), QIODevice::WriteOnly); }},
        {"a journal deleted and made again", database + QStringLiteral("-journal"),
         [&] {
             QFile::remove(database + QStringLiteral("-journal"));
             write(database + QStringLiteral("-journal"), QIODevice::WriteOnly);
         }},
        {"a log renamed over", database + QStringLiteral("-wal"),
         [&] {
             write(database + QStringLiteral("-wal.new"), QIODevice::WriteOnly);
             QFile::remove(database + QStringLiteral("-wal"));
             QFile::rename(database + QStringLiteral("-wal.new"),
                           database + QStringLiteral("-wal"));
         }},
        {"the database file renamed over", database,
         [&] {
             write(database + QStringLiteral(".new"), QIODevice::WriteOnly);
             QFile::remove(database);
             QFile::rename(database + QStringLiteral(".new"), database);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        moved = 0;
        c.makeAnew();
        ASSERT_TRUE(QTest::qWaitFor([&] { return moved > 0; }, kWithinMs));
        QTest::qWait(200); // the rest of the folder's events
        moved = 0;
        write(c.companion, QIODevice::Append);
        EXPECT_TRUE(QTest::qWaitFor([&] { return moved > 0; }, kWithinMs))
            << "a write into the companion went unseen";
    }
}

} // namespace
