// The newdb tool as a user runs it: a new file the program can open, demo rows that show every
// case of the load list, and an existing file never overwritten.

#include "Exception.h"
#include "NewDbRun.h"
#include "RunProgram.h"
#include "TADOConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class NewDbTest : public ::testing::Test {
protected:
    // Reads the made file through the program's own connection.
    qint64 count(const QString& sql)
    {
        TADOConnection connection;
        connection.ConnectionString = QStringLiteral("Data Source=") + m_path;
        return connection.prepare(sql)->fetchAll().at(0).at(0).toLongLong();
    }

    QTemporaryDir m_dir;
    QString m_path = m_dir.filePath(QStringLiteral("db.mdb"));
};

TEST_F(NewDbTest, MakesAnEmptyDatabaseTheProgramOpens)
{
    ASSERT_EQ(newdb({m_path}).exitCode, 0);
    EXPECT_EQ(count("SELECT count(*) FROM Преподаватель"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Дисциплина"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Тарвело"), 0);
}

TEST_F(NewDbTest, DemoRowsCoverATeacherWithoutLoadAndADisciplineWithoutHours)
{
    ASSERT_EQ(newdb({m_path, "--demo"}).exitCode, 0);
    EXPECT_GE(count("SELECT count(*) FROM Преподаватель"), 10);
    EXPECT_GE(count("SELECT count(*) FROM Дисциплина"), 10);
    EXPECT_GE(count("SELECT count(*) FROM Тарвело"), 24);
    EXPECT_EQ(count("SELECT count(*) FROM Преподаватель WHERE Код NOT IN (SELECT Преподаватель "
                    "FROM Тарвело)"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM Дисциплина WHERE Часы IS NULL"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Преподаватель WHERE ФИО NOT LIKE '% % %'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM pragma_foreign_key_check"), 0);
}

TEST_F(NewDbTest, ExistingFileIsNeverOverwritten)
{
    const QByteArray content("не база, но чей-то файл");
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    for (const QStringList& arguments : {QStringList{m_path}, QStringList{m_path, "--demo"}}) {
        const ProgramRun run = newdb(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(m_path)) << run.errors.toStdString();
    }
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

// The README's example names a folder that does not exist yet.
TEST_F(NewDbTest, MakesTheMissingFoldersOnTheWay)
{
    m_path = m_dir.filePath(QStringLiteral("load/2026/db.mdb"));
    const ProgramRun run = newdb({m_path});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Преподаватель")), 0);
}

// A folder that cannot be made fails as a file that cannot be made, naming it.
TEST_F(NewDbTest, AFileInThePlaceOfAFolderIsAnError)
{
    QFile blocker(m_dir.filePath(QStringLiteral("load")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_path = m_dir.filePath(QStringLiteral("load/db.mdb"));
    const ProgramRun run = newdb({m_path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(m_path)) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

TEST_F(NewDbTest, WithoutAFileNameItSaysHowToUseIt)
{
    const ProgramRun run = newdb({"--demo"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("newdb ФАЙЛ"))) << run.errors.toStdString();
}

} // namespace
