// "Сохранить копию…" through the program's own connection, on either engine: the copy is a sound
// database file of the program holding every row with its key, exactly. From a server it is read
// in one snapshot, so rows another program commits meanwhile are in it whole or not at all, and
// newdb --from loads it back. A copy that cannot be made leaves nothing behind and names its
// target.

#include "CopyOfDatabase.h"
#include "CurrentDir.h"
#include "DatabaseCheck.h"
#include "EngineChoice.h"
#include "Exception.h"
#include "RawDatabase.h"
#include "RunProgram.h"
#include "SmallFileSystem.h"
#include "SqliteEngine.h"
#include "TADOConnection.h"
#include "TempDatabase.h"
#include "TempServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const tableContents[] = {
    "SELECT Код, ФИО FROM Преподаватель ORDER BY Код",
    "SELECT Код, Дисциплина, Часы FROM Дисциплина ORDER BY Код",
    "SELECT Код, Год, Семестр, Дисциплина, Преподаватель, Проведено FROM Тарвело ORDER BY Код",
};

using Rows = std::vector<QVariantList>;

// The three tables of a database file, read with plain SQLite.
std::vector<Rows> fileContents(const QString& path)
{
    TempDatabase reader(TempDatabase::Schema::bare, QStringLiteral("reader.mdb"));
    reader.exec(QStringLiteral("ATTACH DATABASE ? AS copy"), {path});
    std::vector<Rows> tables;
    for (const char* sql : tableContents)
        tables.push_back(reader.rows(
            QString::fromUtf8(sql).replace(QStringLiteral("FROM "), QStringLiteral("FROM copy."))));
    return tables;
}

std::vector<Rows> contents(const RawDatabase& db)
{
    std::vector<Rows> tables;
    for (const char* sql : tableContents)
        tables.push_back(db.rows(QString::fromUtf8(sql)));
    return tables;
}

std::vector<Rows> contents(const TempServerDatabase& server)
{
    std::vector<Rows> tables;
    for (const char* sql : tableContents)
        tables.push_back(server.rows(QString::fromUtf8(sql)));
    return tables;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

class CopyTest : public ::testing::TestWithParam<EngineKind> {
protected:
    CopyTest() : m_raw(RawDatabase::make(GetParam())), m_work(m_raw->folder())
    {
        m_connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
    }

    QString target(const QString& name) const { return m_out.filePath(name); }

    std::unique_ptr<RawDatabase> m_raw;
    CurrentDir m_work;
    TADOConnection m_connection;
    QTemporaryDir m_out;
};

// Every kind of value: keys with gaps (rows deleted), empty values in every column that may be
// empty, an empty text that is not NULL, Cyrillic and a character outside the Basic Multilingual
// Plane, a name as long as its column, and tab, line breaks and a backslash.
TEST_P(CopyTest, HoldsEveryRowWithItsKeyExactly)
{
    const RawDatabase& db = *m_raw;
    const QString longName = QString(254, QChar(0x0429)) + QStringLiteral("ё");
    const QString teacher = QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES (?)");
    const qint64 ivanov = db.insert(teacher, {QStringLiteral("Иванов Пётр Сергеевич")});
    const qint64 gone = db.insert(teacher, {QStringLiteral("Уволенный")});
    const qint64 nameless =
        db.insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES (NULL)"));
    const qint64 longest = db.insert(teacher, {longName});
    db.insert(teacher, {QStringLiteral("😀 Ёлкин")});
    db.insert(teacher, {QStringLiteral("Таб\tи\\косая\nчерта\rв имени")});
    db.insert(teacher, {QString(QLatin1String(""))});
    const QString discipline =
        QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES (?, ?)");
    const qint64 algebra = db.insert(discipline, {QStringLiteral("Алгебра"), 72});
    const qint64 empty =
        db.insert(QStringLiteral("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES (NULL, NULL)"));
    const qint64 longDiscipline = db.insert(discipline, {longName, 0});
    const QString load = QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, "
                                        "Преподаватель, Проведено) VALUES (?, ?, ?, ?, ?)");
    db.insert(load, {2024, 1, algebra, ivanov, 30});
    const qint64 goneLoad = db.insert(load, {2024, 2, algebra, gone, 1});
    db.insert(QStringLiteral("INSERT INTO Тарвело (Год) VALUES (NULL)"));
    db.insert(load, {2025, 2, longDiscipline, longest, -3});
    db.insert(load, {2023, 1, empty, nameless, 0});
    db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"), {goneLoad});
    db.exec(QStringLiteral("DELETE FROM Преподаватель WHERE Код = ?"), {gone});

    const QString copy = target(QStringLiteral("копия.mdb"));
    CopyOfDatabase::save(m_connection, copy);

    const std::vector<Rows> expected = contents(db);
    const std::vector<Rows> copied = fileContents(copy);
    for (size_t table = 0; table < expected.size(); ++table)
        EXPECT_EQ(copied[table], expected[table]) << tableContents[table];
    EXPECT_EQ(copied[0].size(), 6u);
    EXPECT_EQ(DatabaseCheck::problems(copy), QStringList());
    EXPECT_EQ(filesIn(m_out.path()), QStringList{QStringLiteral("копия.mdb")});
}

// A folder that is missing, a file where the folder should be and, for a user whom permissions
// bind (root's are not), a folder that cannot be written.
TEST_P(CopyTest, ATargetThatCannotBeWrittenLeavesNothingAndIsNamed)
{
    m_raw->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов')"));
    QFile blocker(target(QStringLiteral("файл")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList folders = {target(QStringLiteral("нет")), blocker.fileName()};
    if (::geteuid() != 0) {
        const QString readOnly = target(QStringLiteral("только-чтение"));
        ASSERT_TRUE(QDir().mkpath(readOnly));
        ASSERT_TRUE(
            QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        folders << readOnly;
    }
    for (const QString& folder : folders) {
        const QString path = folder + QStringLiteral("/копия.mdb");
        try {
            CopyOfDatabase::save(m_connection, path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Exception& error) {
            EXPECT_TRUE(error.message().startsWith(
                QStringLiteral("Не удалось сохранить копию базы данных в «%1»: ").arg(path)))
                << error.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        if (QFileInfo(folder).isDir()) {
            EXPECT_EQ(filesIn(folder), QStringList()) << folder.toStdString();
        }
    }
}

// A disk with no byte left and one that cannot be written: the copy names its target and the
// system's reason in the user's words, and leaves nothing on the disk.
TEST_P(CopyTest, ARefusingDiskIsNamedWithItsReasonAndKeepsNothing)
{
    for (int i = 0; i < 50; ++i)
        m_raw->insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES (?)"),
                      {QStringLiteral("Преподаватель %1").arg(i)});
    const std::pair<SmallFileSystem::State, const char*> disks[] = {
        {SmallFileSystem::State::full, "на диске не осталось места"},
        {SmallFileSystem::State::readOnly, "файловая система доступна только для чтения"},
    };
    for (const auto& [state, reason] : disks) {
        const SmallFileSystem disk(state);
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        const QString path = disk.path() + QStringLiteral("/копия.mdb");
        try {
            CopyOfDatabase::save(m_connection, path);
            ADD_FAILURE() << "no error for " << reason;
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Не удалось сохранить копию базы данных в «%1»: %2")
                          .arg(path, QString::fromUtf8(reason)));
        }
        EXPECT_EQ(disk.entries(), QStringList()) << reason;
    }
}

// A folder under the copy's name is named as a folder, and stays as it was.
TEST_P(CopyTest, AFolderUnderTheTargetsNameIsNamedAsAFolder)
{
    const QString folder = target(QStringLiteral("копия.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    try {
        CopyOfDatabase::save(m_connection, folder);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Не удалось сохранить копию базы данных в «%1»: это папка, а не "
                                 "файл")
                      .arg(folder));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(filesIn(m_out.path()), QStringList());
}

// The file copy that the daily backup makes, from a file of the bare tables (no declared keys,
// no indexes), onto a full disk: refused with the reason, nothing left.
TEST(BareFileCopyTest, OntoAFullDiskIsRefusedWithTheReason)
{
    const TempDatabase bare(TempDatabase::Schema::bare);
    bare.insert(QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов')"));
    const SmallFileSystem disk(SmallFileSystem::State::full);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const QString path = disk.path() + QStringLiteral("/db-2026-12-15.mdb");
    try {
        SqliteEngine::copyFile(bare.path(), path);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Не удалось сохранить копию базы данных в «%1»: на диске не "
                                 "осталось места")
                      .arg(path));
    }
    EXPECT_EQ(disk.entries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CopyTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// The program working on a database of the test server, which the test arranges through its own
// connection.
class ServerCopyTest : public ::testing::Test {
protected:
    ServerCopyTest()
    {
        m_server.exec("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Пётр'), (NULL), "
                      "('Ёлкина Анна'); "
                      "INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Алгебра', 72), "
                      "('Физика', NULL); "
                      "INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                      "VALUES (2025, 1, 1, 1, 30), (2025, 2, 2, 3, NULL), (NULL, NULL, NULL, "
                      "NULL, NULL); "
                      "DELETE FROM Преподаватель WHERE Код = 2");
        useServerAs(QStringLiteral("postgres"));
        m_connection.ConnectionString = QStringLiteral("Data Source=db.mdb");
    }

    void useServerAs(const QString& user)
    {
        TADOConnection::setEngineOpener(EngineChoice::server(m_server.conninfo(user)));
    }
    QString target(const QString& name) const { return m_out.filePath(name); }

    TempServerDatabase m_server;
    QTemporaryDir m_folder;
    CurrentDir m_work{m_folder.path()};
    TADOConnection m_connection;
    QTemporaryDir m_out;
};

TEST_F(ServerCopyTest, NewdbFromTheCopyLoadsTheSameRowsOntoAnEmptyDatabase)
{
    const QString copy = target(QStringLiteral("db.mdb"));
    CopyOfDatabase::save(m_connection, copy);

    TempServerDatabase restored(false);
    const ProgramRun newdb =
        runProgram({.program = QStringLiteral(TARVELO_BINARY_DIR "/tools/newdb/newdb"),
                    .arguments = {QStringLiteral("--postgresql"), restored.conninfo(),
                                  QStringLiteral("--from"), copy}});
    ASSERT_TRUE(newdb.succeeded()) << newdb.report;
    EXPECT_EQ(contents(restored), contents(m_server));
}

// Another program's transaction adds a teacher, a discipline and a load row of both while the
// copy runs: it holds the load table locked until the copy waits for it, so the copy has read the
// other tables already and reads the load rows only after the commit. Read in one snapshot, the
// copy holds the database as it was before the commit or after it, never a load row whose
// teacher and discipline it lacks.
TEST_F(ServerCopyTest, RowsCommittedWhileTheCopyRunsAreInItWholeOrNotAtAll)
{
    const std::vector<Rows> before = contents(m_server);
    std::atomic<bool> locked = false;
    std::atomic<bool> sawTheCopyWait = false;
    std::string writerError;
    std::thread writer([&] {
        std::unique_ptr<PGconn, void (*)(PGconn*)> conn(
            PQconnectdb(m_server.conninfo().toUtf8().constData()), PQfinish);
        const auto run = [&](const char* sql) {
            std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), sql), PQclear);
            const ExecStatusType status = PQresultStatus(result.get());
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                writerError += std::string(sql) + ": " + PQerrorMessage(conn.get());
            return status == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(result.get(), 0, 0))
                                             : QByteArray();
        };
        run("BEGIN");
        run("LOCK TABLE Тарвело IN ACCESS EXCLUSIVE MODE");
        locked = true;
        for (int i = 0; i < 3000 && !sawTheCopyWait && writerError.empty(); ++i) {
            sawTheCopyWait = run("SELECT count(*) FROM pg_locks WHERE NOT granted "
                                 "AND relation = 'Тарвело'::regclass")
                             != "0";
            if (!sawTheCopyWait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        run("WITH t AS (INSERT INTO Преподаватель (ФИО) VALUES ('Новикова Ольга') RETURNING Код), "
            "d AS (INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Химия', 36) RETURNING Код) "
            "INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель) "
            "SELECT 2026, 1, d.Код, t.Код FROM t, d");
        run("COMMIT");
    });
    for (int i = 0; i < 3000 && !locked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const QString copy = target(QStringLiteral("db.mdb"));
    std::string copyError;
    try {
        CopyOfDatabase::save(m_connection, copy);
    } catch (const Exception& error) {
        copyError = error.message().toStdString();
    }
    writer.join();
    ASSERT_EQ(writerError, "");
    ASSERT_EQ(copyError, "");
    EXPECT_TRUE(sawTheCopyWait) << "the copy never waited for the load table";

    const std::vector<Rows> after = contents(m_server);
    ASSERT_NE(after, before);
    const std::vector<Rows> copied = fileContents(copy);
    EXPECT_TRUE(copied == before || copied == after)
        << "the copy mixes two moments: " << copied[0].size() << " teachers, " << copied[1].size()
        << " disciplines, " << copied[2].size() << " load rows";
}

// A login that may read the teachers and disciplines but not the load rows: the copy fails
// halfway, after two tables were written into the new file. An older file of the target's name
// stays as it was, and no half-made file is left beside it.
TEST_F(ServerCopyTest, ACopyFailingHalfwayLeavesTheOlderFileAsItWas)
{
    const QString role = QStringLiteral("чтец_") + m_server.name();
    m_server.exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN; GRANT SELECT ON Преподаватель, "
                                 "Дисциплина TO \"%1\"")
                      .arg(role));
    useServerAs(role);
    const QString copy = target(QStringLiteral("db.mdb"));
    {
        QFile older(copy);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older copy");
    }
    try {
        CopyOfDatabase::save(m_connection, copy);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("«%1»").arg(copy)))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("Тарвело")))
            << error.message().toStdString();
    }
    QFile older(copy);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("an older copy"));
    EXPECT_EQ(filesIn(m_out.path()), QStringList{QStringLiteral("db.mdb")});
    m_connection.close();
    m_server.exec(QStringLiteral("DROP OWNED BY \"%1\"; DROP ROLE \"%1\"").arg(role));
}

} // namespace
