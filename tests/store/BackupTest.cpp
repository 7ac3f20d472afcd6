// Daily backups and copies on real files: one a day, the 30 newest kept, only the program's own
// copies rotated and today's never, a copy taken while a second connection writes is a sound
// database holding whole transactions only.

#include "DailyBackup.h"
#include "Exception.h"
#include "SqliteEngine.h"
#include "TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

// Opens a copy as a database of its own and runs SQLite's integrity check and a count.
struct CopyFacts {
    QString integrity;
    qint64 loadRows = -1;
};

CopyFacts factsOf(const QString& path)
{
    sqlite3* db = nullptr;
    CopyFacts facts;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            facts.integrity =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Тарвело", -1, &stmt, nullptr);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            facts.loadRows = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return facts;
}

class BackupTest : public ::testing::Test {
protected:
    BackupTest()
    {
        for (int i = 0; i < 5; ++i)
            db.exec(QStringLiteral("INSERT INTO Тарвело(Год) VALUES(2025)"));
    }

    TempDatabase db;
};

TEST_F(BackupTest, OneCopyADayBesideTheFile)
{
    DailyBackup backup(db.path());
    const QDate day(2026, 12, 15);
    EXPECT_TRUE(backup.makeIfDue(day));
    const QString expected = db.folder() + QStringLiteral("/backups/db-2026-12-15.mdb");
    EXPECT_EQ(backup.fileFor(day), expected);
    EXPECT_EQ(factsOf(expected).integrity, QStringLiteral("ok"));
    EXPECT_EQ(factsOf(expected).loadRows, 5);

    // Later the same day the morning's copy stays as it was.
    db.exec(QStringLiteral("INSERT INTO Тарвело(Год) VALUES(2026)"));
    EXPECT_FALSE(backup.makeIfDue(day));
    EXPECT_EQ(factsOf(expected).loadRows, 5);

    EXPECT_TRUE(backup.makeIfDue(day.addDays(1)));
    EXPECT_EQ(factsOf(backup.fileFor(day.addDays(1))).loadRows, 6);
    EXPECT_EQ(backup.existing().size(), 2);
}

TEST_F(BackupTest, KeepsTheThirtyNewestAndOtherFiles)
{
    DailyBackup backup(db.path());
    QDir().mkpath(backup.folder());
    const QString foreign = backup.folder() + QStringLiteral("/notes.txt");
    QFile(foreign).open(QIODevice::WriteOnly);
    const QDate first(2026, 1, 1);
    for (int i = 0; i < 35; ++i)
        ASSERT_TRUE(backup.makeIfDue(first.addDays(i)));

    const QStringList kept = backup.existing();
    ASSERT_EQ(kept.size(), 30);
    EXPECT_EQ(QFileInfo(kept.front()).fileName(), QStringLiteral("db-2026-01-06.mdb"));
    EXPECT_EQ(QFileInfo(kept.back()).fileName(), QStringLiteral("db-2026-02-04.mdb"));
    EXPECT_FALSE(QFile::exists(backup.fileFor(first)));
    EXPECT_TRUE(QFile::exists(foreign));
}

struct RotationCase {
    const char* what;
    std::vector<int> copiesAt; // days from today of the copies present before the start
    QStringList others; // other files in the folder, none of them a copy of ours
    int keep;
    int earlierKept; // how many of the copies before today stay: the newest ones
};

void PrintTo(const RotationCase& param, std::ostream* out)
{
    *out << param.what;
}

// The days from `first` to `last` but today, whose copy the run makes.
std::vector<int> daysFrom(int first, int last)
{
    std::vector<int> days;
    for (int day = first; day <= last; ++day)
        if (day != 0)
            days.push_back(day);
    return days;
}

class BackupRotationTest : public BackupTest, public ::testing::WithParamInterface<RotationCase> {
protected:
    const QDate today{2026, 3, 10};
};

TEST_P(BackupRotationTest, TodaysCopyStaysWithTheNewestEarlierOnesAndAllThatIsNotOurs)
{
    const RotationCase& test = GetParam();
    DailyBackup backup(db.path(), test.keep);
    ASSERT_TRUE(QDir().mkpath(backup.folder()));
    for (const int day : test.copiesAt)
        ASSERT_TRUE(QFile(backup.fileFor(today.addDays(day))).open(QIODevice::WriteOnly));
    for (const QString& name : test.others)
        ASSERT_TRUE(QFile(backup.folder() + QLatin1Char('/') + name).open(QIODevice::WriteOnly));

    ASSERT_TRUE(backup.makeIfDue(today));

    EXPECT_EQ(factsOf(backup.fileFor(today)).loadRows, 5);
    std::vector<int> earlier;
    for (const int day : test.copiesAt) {
        if (day > 0)
            EXPECT_TRUE(QFile::exists(backup.fileFor(today.addDays(day))))
                << "a copy dated after today went, day +" << day;
        else
            earlier.push_back(day);
    }
    std::sort(earlier.begin(), earlier.end());
    for (std::size_t i = 0; i < earlier.size(); ++i)
        EXPECT_EQ(QFile::exists(backup.fileFor(today.addDays(earlier[i]))),
                  i + test.earlierKept >= earlier.size())
            << "day " << earlier[i];
    for (const QString& name : test.others)
        EXPECT_TRUE(QFile::exists(backup.folder() + QLatin1Char('/') + name)) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    FolderContents, BackupRotationTest,
    ::testing::Values(
        // A clock put back: the copies from the days it was ahead do not push today's out.
        RotationCase{"ThirtyCopiesAfterToday", daysFrom(1, 30), {}, 30, 0},
        RotationCase{"ThirtyBeforeAndThirtyAfter", daysFrom(-30, 30), {}, 30, 29},
        RotationCase{"KeepingOneKeepsToday", daysFrom(-3, 2), {}, 1, 0},
        // Names of the copies' pattern that are no day, and names near it: none is ours, and
        // the ones dated as if in the past would be the first to go if they were taken for ours.
        RotationCase{"NamesThatAreNoDayOfOurs",
                     daysFrom(-35, -1),
                     {QStringLiteral("db-2026-02-30.mdb"), QStringLiteral("db-2026-13-01.mdb"),
                      QStringLiteral("db-2026-00-10.mdb"), QStringLiteral("db-0000-01-01.mdb"),
                      QStringLiteral("db-2026-1-05.mdb"), QStringLiteral("db-٢٠٢٦-٠١-٠١.mdb"),
                      QStringLiteral("DB-2026-01-01.mdb"), QStringLiteral("db-2026-01-01.MDB"),
                      QStringLiteral("db-2026-01-01.mdb.bak"),
                      QStringLiteral("db-2026-01-01.mdb-journal"),
                      QStringLiteral("old-db-2026-01-01.mdb"), QStringLiteral("notes.txt")},
                     30,
                     29}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(BackupTest, CopyWhileAnotherConnectionWritesIsSound)
{
    // The writer adds rows in transactions of ten; a sound copy holds whole transactions only.
    constexpr int kBatch = 10;
    std::atomic<bool> stop = false;
    std::atomic<int> batches = 0;
    std::thread writer([&] {
        sqlite3* second = nullptr;
        sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &second, SQLITE_OPEN_READWRITE,
                        nullptr);
        sqlite3_busy_timeout(second, 5000);
        while (!stop) {
            sqlite3_exec(second, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = 0; i < kBatch; ++i)
                sqlite3_exec(second,
                             "INSERT INTO Тарвело(Год, Проведено) VALUES(2025, randomblob(200))",
                             nullptr, nullptr, nullptr);
            if (sqlite3_exec(second, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
                ++batches;
            else
                sqlite3_exec(second, "ROLLBACK", nullptr, nullptr, nullptr);
            // Another copy of the program writes a row at a time, at the pace of a user; a
            // writer that never pauses would starve every reader of a rollback journal, a copy
            // or not.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        sqlite3_close(second);
    });

    QTemporaryDir out;
    int copies = 0;
    for (; copies < 20 || batches < 20; ++copies) {
        const QString path = out.filePath(QStringLiteral("copy%1.mdb").arg(copies));
        bool copied = false;
        EXPECT_NO_THROW((SqliteEngine::copyFile(db.path(), path), copied = true)) << copies;
        if (!copied)
            break;
        const CopyFacts facts = factsOf(path);
        EXPECT_EQ(facts.integrity, QStringLiteral("ok")) << copies;
        EXPECT_EQ((facts.loadRows - 5) % kBatch, 0) << copies << ": " << facts.loadRows;
        if (copies > 200)
            break;
    }
    stop = true;
    writer.join();
    EXPECT_GT(batches.load(), 0);
}

TEST_F(BackupTest, ACopyNeverReplacesTheOpenFileItself)
{
    EXPECT_THROW(SqliteEngine::copyFile(db.path(), db.path()), Exception);
    EXPECT_EQ(factsOf(db.path()).loadRows, 5);
}

TEST_F(BackupTest, ACopyReplacesAnOlderFileOfTheChosenName)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("copy.mdb"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    SqliteEngine::copyFile(db.path(), path);
    EXPECT_EQ(factsOf(path).loadRows, 5);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("copy.mdb")});
}

TEST_F(BackupTest, AFolderThatCannotBeMadeIsAnErrorNamingIt)
{
    // A file where the folder of backups should be.
    QFile blocker(db.folder() + QStringLiteral("/backups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        DailyBackup(db.path()).makeIfDue(QDate(2026, 12, 15));
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("backups")))
            << error.message().toStdString();
    }
}

} // namespace
