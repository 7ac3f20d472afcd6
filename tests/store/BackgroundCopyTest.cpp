// Copies made in a thread of their own, as the program makes the day's backup and
// "Сохранить копию…": a copy is a sound database holding every row as of one moment, also when
// another connection saves while it runs, on a file of our schema and on one of the bare tables;
// a copy abandoned half-way, as when the program is closed during it, leaves no file under its
// name and no temporary file beside it.

#include "BackgroundCopy.h"
#include "CopyOfDatabase.h"
#include "CurrentDir.h"
#include "DailyBackup.h"
#include "EngineChoice.h"
#include "Exception.h"
#include "RecordingDialogs.h"
#include "StartupBackup.h"
#include "TADOConnection.h"
#include "TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<QVariantList>;

const char* const kTables[] = {
    "SELECT Код, ФИО FROM %1Преподаватель ORDER BY Код",
    "SELECT Код, Дисциплина, Часы FROM %1Дисциплина ORDER BY Код",
    "SELECT Код, Год, Семестр, Дисциплина, Преподаватель, Проведено FROM %1Тарвело ORDER BY Код",
};

// The three tables, read with plain SQLite: of the database itself, or of a copy attached to it.
std::vector<Rows> contents(const TempDatabase& db, const QString& prefix = QString())
{
    std::vector<Rows> tables;
    for (const char* sql : kTables)
        tables.push_back(db.rows(QString::fromUtf8(sql).arg(prefix)));
    return tables;
}

// The copy's rows, after SQLite's own integrity check of the copy, read by a connection of the
// test's own.
std::vector<Rows> checkedCopy(const QString& path)
{
    const TempDatabase reader(TempDatabase::Schema::bare, QStringLiteral("reader.mdb"));
    reader.exec(QStringLiteral("ATTACH DATABASE ? AS copy"), {path});
    EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA copy.integrity_check")).toString(),
              QStringLiteral("ok"));
    return contents(reader, QStringLiteral("copy."));
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Waits, handling events, until the copy has ended; false when it did not end in time.
bool waitForEnd(const BackgroundCopy& copy)
{
    return QTest::qWaitFor([&] { return !copy.running(); }, 60000);
}

enum class Copier { dailyBackup, copyMenu };

struct CopyCase {
    const char* name;
    TempDatabase::Schema schema;
    Copier copier;
};

const CopyCase kCopyCases[] = {
    {"DailyBackupOfOurSchema", TempDatabase::Schema::ours, Copier::dailyBackup},
    {"DailyBackupOfBareTables", TempDatabase::Schema::bare, Copier::dailyBackup},
    {"CopyMenuOfOurSchema", TempDatabase::Schema::ours, Copier::copyMenu},
    {"CopyMenuOfBareTables", TempDatabase::Schema::bare, Copier::copyMenu},
};

class BackgroundCopyTest : public ::testing::TestWithParam<CopyCase> {
protected:
    BackgroundCopyTest() : db(GetParam().schema)
    {
        TADOConnection::setEngineOpener(EngineChoice::inFolder(db.folder()));
        m_connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
    }

    // Teachers, disciplines and `loadRows` load rows, in one transaction.
    void fill(int loadRows) const
    {
        db.exec(QStringLiteral(
            "BEGIN; "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
            "INSERT INTO Преподаватель (ФИО) SELECT 'Преподаватель №' || i FROM n; "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
            "INSERT INTO Дисциплина (Дисциплина, Часы) SELECT 'Дисциплина ' || i, i FROM n; "
            "COMMIT"));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < ?) "
                               "INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, "
                               "Проведено) SELECT 2020 + i % 7, 1 + i % 2, 1 + i % 50, "
                               "1 + i % 500, i % 40 FROM n"),
                {loadRows});
    }

    // The copy of the case's kind, started in its own thread.
    std::unique_ptr<BackgroundCopy> start(const QString& target)
    {
        BackgroundCopy::Work work;
        if (GetParam().copier == Copier::dailyBackup) {
            work = [path = db.path()](CopyProgress& progress) {
                DailyBackup(path).makeIfDue(kDay, &progress);
            };
        } else {
            work = CopyOfDatabase::prepare(m_connection, target);
        }
        return std::make_unique<BackgroundCopy>(std::move(work), [] {});
    }

    QString target() const
    {
        return GetParam().copier == Copier::dailyBackup
                   ? DailyBackup(db.path()).fileFor(kDay)
                   : m_out.filePath(QStringLiteral("копия.mdb"));
    }
    QString targetFolder() const { return QFileInfo(target()).absolutePath(); }

    static inline const QDate kDay{2026, 12, 15};
    TempDatabase db;
    CurrentDir m_work{db.folder()};
    TADOConnection m_connection;
    QTemporaryDir m_out;
};

// Another connection saves while the copy is half-way: the copy starts again from that moment,
// so it holds the rows as they stood before that save or after it, never a mix of the two.
TEST_P(BackgroundCopyTest, HoldsEveryRowAsOfOneMomentWhileAnotherConnectionSaves)
{
    fill(100000);
    const std::vector<Rows> before = contents(db);
    const std::unique_ptr<BackgroundCopy> copy = start(target());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return copy->progress().done() > 0 || !copy->running(); }, 60000));
    db.exec(QStringLiteral("BEGIN; INSERT INTO Преподаватель (ФИО) VALUES ('Новикова Ольга'); "
                           "UPDATE Тарвело SET Проведено = -1 WHERE Код % 1000 = 0; "
                           "DELETE FROM Тарвело WHERE Код % 999 = 0; COMMIT"));
    const std::vector<Rows> after = contents(db);
    ASSERT_TRUE(waitForEnd(*copy));
    EXPECT_NO_THROW(copy->rethrowFailure());

    const std::vector<Rows> copied = checkedCopy(target());
    EXPECT_GE(copied[2].size(), 99000u);
    EXPECT_TRUE(copied == before || copied == after)
        << "the copy mixes two moments: " << copied[0].size() << " teachers, " << copied[2].size()
        << " load rows";
    EXPECT_EQ(entriesOf(targetFolder()), QStringList{QFileInfo(target()).fileName()});
}

// Closing the program while the copy runs abandons it at its next step: neither the file under
// its name nor the temporary file it was being written to stays.
TEST_P(BackgroundCopyTest, AbandonedHalfWayLeavesNoFile)
{
    // Large enough that the copy is still running when the test abandons it.
    db.exec(
        QStringLiteral("CREATE TABLE Вложения (Данные BLOB); "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 128) INSERT INTO Вложения SELECT randomblob(1048576) FROM n"));
    std::unique_ptr<BackgroundCopy> copy = start(target());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return copy->progress().done() > 0 || !copy->running(); }, 60000));
    ASSERT_TRUE(copy->running()) << "the copy ended before it could be abandoned";
    EXPECT_FALSE(entriesOf(targetFolder()).isEmpty()) << "no temporary file while the copy runs";
    copy.reset();
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_EQ(entriesOf(targetFolder()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Copies, BackgroundCopyTest, ::testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's day's backup, closed during its copy: nothing under the day's name, so the
// next start makes it, and no box.
TEST(StartupBackupCloseTest, ClosingDuringTheBackupLeavesNoFileAndNoBox)
{
    const TempDatabase db;
    db.exec(
        QStringLiteral("CREATE TABLE Вложения (Данные BLOB); "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 128) INSERT INTO Вложения SELECT randomblob(1048576) FROM n"));
    RecordingDialogs dialogs;
    const QDate day{2026, 12, 15};
    const DailyBackup backups(db.path());
    {
        StartupBackup backup(db.path(), day);
        // The copy is under way once its temporary file is in the folder.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !entriesOf(backups.folder()).isEmpty() || !backup.running(); }, 60000));
        ASSERT_TRUE(backup.running()) << "the backup ended before the program was closed";
    }
    EXPECT_FALSE(QFile::exists(backups.fileFor(day)));
    EXPECT_EQ(entriesOf(backups.folder()), QStringList());
    EXPECT_TRUE(dialogs.boxes.empty());
}

} // namespace
