// newdb --postgresql CONNINFO --upgrade on a server database made by the previous version (the
// tables without the triggers that announce changes): it adds what is missing in one go, keeps
// every row, and the program's copies then hear of each other's changes; run again it changes
// nothing; on a database without the program's tables it makes nothing. A database newdb makes
// now has the triggers from the start.

#include "NewDbRun.h"
#include "PostgresEngine.h"
#include "RunProgram.h"
#include "TempServerDatabase.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UpgradeServerTest : public ::testing::Test {
protected:
    // The tables as the previous version made them, with a row.
    void makePreviousVersion()
    {
        QFile tables(QStringLiteral(TARVELO_POSTGRESQL_SCHEMA));
        ASSERT_TRUE(tables.open(QIODevice::ReadOnly));
        m_server.exec(QString::fromUtf8(tables.readAll()));
        m_teacher = m_server.insert(
            QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван') RETURNING Код"));
    }
    QVariant announcingTables() const
    {
        return m_server.scalar(QStringLiteral(
            "SELECT string_agg(c.relname, ',' ORDER BY c.relname) FROM pg_trigger t "
            "JOIN pg_class c ON c.oid = t.tgrelid WHERE t.tgname = 'announce_changed_row'"));
    }
    // Whether a connection of the program hears another's change of the teacher row.
    bool programHearsChanges() const
    {
        PostgresEngine engine(m_server.conninfo());
        if (!engine.followsOthersChanges())
            return false;
        std::vector<OthersChange> heard;
        engine.setOthersChangeListener(
            [&](const std::vector<OthersChange>& changes) { heard = changes; });
        m_server.exec(QStringLiteral("UPDATE Преподаватель SET ФИО = 'Иванов Пётр' WHERE Код = $1"),
                      {m_teacher});
        return QTest::qWaitFor([&] { return !heard.empty(); }, 3000)
               && heard.front()
                      == OthersChange{OthersChange::Kind::updated, QStringLiteral("Преподаватель"),
                                      m_teacher};
    }

    TempServerDatabase m_server{false};
    qint64 m_teacher = 0;
};

TEST_F(UpgradeServerTest, AddsTheTriggersOnceAndKeepsTheRows)
{
    makePreviousVersion();
    ASSERT_FALSE(programHearsChanges());

    const ProgramRun first = newdb({"--postgresql", m_server.conninfo(), "--upgrade"});
    ASSERT_TRUE(first.succeeded()) << first.report;
    EXPECT_EQ(first.output, QStringLiteral("База данных «%1» обновлена: изменения таблиц "
                                           "Дисциплина, Преподаватель, Тарвело копии программы "
                                           "теперь видят сразу\n")
                                .arg(m_server.name()));
    EXPECT_EQ(announcingTables().toString(), QStringLiteral("Дисциплина,Преподаватель,Тарвело"));
    EXPECT_TRUE(programHearsChanges());

    const ProgramRun second = newdb({"--postgresql", m_server.conninfo(), "--upgrade"});
    ASSERT_TRUE(second.succeeded()) << second.report;
    EXPECT_EQ(second.output, QStringLiteral("База данных «%1» уже обновлена, ничего не добавлено\n")
                                 .arg(m_server.name()));
    EXPECT_EQ(announcingTables().toString(), QStringLiteral("Дисциплина,Преподаватель,Тарвело"));
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT count(*) FROM Преподаватель")).toLongLong(),
              1);
}

TEST_F(UpgradeServerTest, DatabaseWithoutTheTablesGetsNothing)
{
    const ProgramRun run = newdb({"--postgresql", m_server.conninfo(), "--upgrade"});
    EXPECT_EQ(run.exitCode, 1) << run.report;
    EXPECT_TRUE(run.errors.contains(QStringLiteral("нет таблицы"))) << run.report;
    EXPECT_EQ(m_server
                  .scalar(QStringLiteral(
                      "SELECT count(*) FROM pg_proc WHERE proname = 'notify_changed_row'"))
                  .toLongLong(),
              0);
}

TEST_F(UpgradeServerTest, NewDatabaseAnnouncesFromTheStart)
{
    const ProgramRun run = newdb({"--postgresql", m_server.conninfo()});
    ASSERT_TRUE(run.succeeded()) << run.report;
    EXPECT_EQ(announcingTables().toString(), QStringLiteral("Дисциплина,Преподаватель,Тарвело"));
    m_teacher = m_server.insert(
        QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Иванов Иван') RETURNING Код"));
    EXPECT_TRUE(programHearsChanges());
}

TEST_F(UpgradeServerTest, UpgradeIsForAServerAlone)
{
    for (const QStringList& arguments :
         {QStringList{"--upgrade"}, QStringList{"db.mdb", "--upgrade"},
          QStringList{"--postgresql", m_server.conninfo(), "--upgrade", "--demo"}}) {
        const ProgramRun run = newdb(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.report;
    }
}

} // namespace
