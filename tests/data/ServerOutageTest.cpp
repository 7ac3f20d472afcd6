// A copy left idle while its server goes away and comes back: the server crashing and starting
// again, or the network to it going down and up again. The copy notices by itself, shows no box
// (nobody asked it for anything) and says it is cut off; it connects again by itself once the
// server answers, and then shows what others changed meanwhile. A list that a user's action
// could not read during the outage says so in Russian, and is read once the server is back.

#include "ModuleThroughProxy.h"
#include "PostgresServer.h"
#include "RecordingDialogs.h"
#include "Unit2.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

enum class Outage {
    crash, // the server stops at once and is started again
    network, // the network drops every connection and refuses new ones for a while
};

constexpr int kNoticedWithinMs = 5000;
constexpr int kBackWithinMs = 5000;

class ServerOutageTest : public ::testing::TestWithParam<Outage> {
protected:
    void SetUp() override
    {
        const ModuleThroughProxy::Seed seed = ModuleThroughProxy::seed(m_db);
        m_ivanov = seed.teacher;
        m_petrov = m_db.insert(
            QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES ('Петров Пётр') RETURNING Код"));
        m_db.exec(QStringLiteral("UPDATE Тарвело SET Преподаватель = $1"), {m_petrov});
        m_module = m_copy.start(m_proxy, m_db);
        ASSERT_TRUE(m_dialogs.boxes.empty()) << m_dialogs.texts().front().toStdString();
        ASSERT_TRUE(m_module->ADOConnection1->followsOthersChanges());
        ASSERT_EQ(m_module->PrepodФИО->value().toString(), QStringLiteral("Иванов Иван"));
    }

    void TearDown() override
    {
        if (!PostgresServer::shared().running())
            PostgresServer::shared().start();
        m_proxy.setReachable(true);
        m_module.reset();
        DataModule2 = nullptr;
    }

    void goAway()
    {
        if (GetParam() == Outage::crash) {
            PostgresServer::shared().crash();
        } else {
            m_proxy.setReachable(false);
            m_proxy.dropConnections();
        }
    }

    // Changes made by another program while the copy cannot see them, then the server back.
    void changeMeanwhileAndComeBack()
    {
        if (GetParam() == Outage::crash)
            PostgresServer::shared().start();
        m_db.exec(QStringLiteral("UPDATE Преподаватель SET ФИО = 'Иванова Ирина' WHERE Код = %1")
                      .arg(m_ivanov));
        m_proxy.setReachable(true);
    }

    TempServerDatabase m_db;
    SocketProxy m_proxy;
    ModuleThroughProxy m_copy;
    RecordingDialogs m_dialogs;
    std::unique_ptr<TDataModule2> m_module;
    qint64 m_ivanov = 0;
    qint64 m_petrov = 0;
};

TEST_P(ServerOutageTest, IdleCopyTellsItIsCutOffAndShowsWhatChangedOnceBack)
{
    TADOConnection& connection = *m_module->ADOConnection1;
    goAway();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.cutOff(); }, kNoticedWithinMs));
    ASSERT_TRUE(connection.unseenChangesSince().has_value());
    const QDateTime since = *connection.unseenChangesSince();
    EXPECT_LE(since.secsTo(QDateTime::currentDateTime()), kNoticedWithinMs / 1000);

    changeMeanwhileAndComeBack();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_module->PrepodФИО->value().toString() == QStringLiteral("Иванова Ирина"); },
        kBackWithinMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connection.unseenChangesSince(); }, 1000));
    EXPECT_FALSE(connection.cutOff());
    EXPECT_TRUE(m_dialogs.boxes.empty()) << m_dialogs.texts().front().toStdString();
}

TEST_P(ServerOutageTest, ListAnActionCouldNotReadSaysSoAndIsReadOnceBack)
{
    TADOConnection& connection = *m_module->ADOConnection1;
    goAway();
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.cutOff(); }, kNoticedWithinMs));

    // The user moves to the next teacher: the load rows cannot be read, and that is told.
    m_module->Prepod->next();
    EXPECT_EQ(m_module->PrepodКод->value().toLongLong(), m_petrov);
    EXPECT_FALSE(m_module->Tarvelo->active());
    EXPECT_EQ(m_dialogs.boxes.size(), 1u);
    try {
        m_module->Tarvelo->insert();
        ADD_FAILURE() << "a row begun in a list that was never read";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Список не прочитан")))
            << error.message().toStdString();
    }

    changeMeanwhileAndComeBack();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_module->Tarvelo->active(); }, kBackWithinMs));
    EXPECT_EQ(m_module->Tarvelo->recordCount(), 1);
    EXPECT_EQ(m_module->PrepodКод->value().toLongLong(), m_petrov);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connection.unseenChangesSince(); }, 1000));
    EXPECT_EQ(m_dialogs.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Server, ServerOutageTest,
                         ::testing::Values(Outage::crash, Outage::network), [](const auto& info) {
                             return info.param == Outage::crash ? std::string("Crash")
                                                                : std::string("Network");
                         });

} // namespace
