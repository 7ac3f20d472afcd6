// Others' changes reach the program's connection by themselves while the event loop runs, on a
// file and on a server: another program's insert, update and delete are told (on a server with
// the table, the key and the kind; on a file as "something changed"), the connection's own writes
// are not, and a server whose tables lack the announcing triggers says that it does not follow.

#include "BothEnginesFixture.h"
#include "PostgresNotifications.h"

#include <QDir>
#include <QTest>

namespace {

constexpr int kWithinMs = 3000;

class ChangeFeedTest : public BothEnginesFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    ChangeFeedTest() : BothEnginesFixture(GetParam())
    {
        m_connection.open();
        QObject::connect(&m_connection.othersChanges(), &OthersChangesSignal::changed,
                         [this](const std::vector<OthersChange>& changes) {
                             heard.insert(heard.end(), changes.begin(), changes.end());
                         });
    }

    bool onServer() const { return GetParam() == EngineKind::Postgresql; }
    // Waits until something was heard; false when nothing came in time.
    bool hearSomething()
    {
        return QTest::qWaitFor([this] { return !heard.empty(); }, kWithinMs);
    }
    // Lets every check and delivery that is due now run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::vector<OthersChange> heard;
};

TEST_P(ChangeFeedTest, AnotherProgramsWritesAreTold)
{
    EXPECT_TRUE(m_connection.followsOthersChanges());
    struct Case {
        const char* what;
        std::function<qint64()> write; // returns the key written
        OthersChange::Kind kind;
    };
    const Case cases[] = {
        {"insert",
         [&] {
             return m_db.insert(QStringLiteral("INSERT INTO Тарвело (Год, Преподаватель) VALUES "
                                               "(2030, ?)"),
                                {m_teacher});
         },
         OthersChange::Kind::inserted},
        {"update",
         [&] {
             m_db.exec(QStringLiteral("UPDATE Тарвело SET Проведено = 31 WHERE Код = ?"), {m_load});
             return m_load;
         },
         OthersChange::Kind::updated},
        {"delete",
         [&] {
             m_db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"), {m_load});
             return m_load;
         },
         OthersChange::Kind::deleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        const qint64 key = c.write();
        ASSERT_TRUE(hearSomething()) << "nothing told of another program's " << c.what;
        const OthersChange expected =
            onServer() ? OthersChange{c.kind, QStringLiteral("Тарвело"), key} : OthersChange{};
        EXPECT_EQ(heard.front(), expected);
    }
}

TEST_P(ChangeFeedTest, OwnWritesAreNoNews)
{
    const auto update = m_connection.prepare(
        QStringLiteral("UPDATE Дисциплина SET Часы = 80 WHERE Код = %1").arg(m_discipline));
    update->execute();
    m_connection.checkOthersChanges();
    settle();
    EXPECT_TRUE(heard.empty());

    // Another program's change after it is still told, and only that one.
    m_db.exec(QStringLiteral("UPDATE Дисциплина SET Часы = 90 WHERE Код = ?"), {m_discipline});
    ASSERT_TRUE(hearSomething());
    settle();
    ASSERT_EQ(heard.size(), 1u);
    if (onServer()) {
        EXPECT_EQ(heard.front(), (OthersChange{OthersChange::Kind::updated,
                                               QStringLiteral("Дисциплина"), m_discipline}));
    }
}

TEST_P(ChangeFeedTest, NothingIsToldWhileNothingChanges)
{
    m_connection.checkOthersChanges();
    settle();
    // Three of the file's checks and any notification of the arranged rows have come and gone.
    QTest::qWait(1000);
    EXPECT_TRUE(heard.empty());
}

// The status line names the file's folder, or the server's database and login.
TEST_P(ChangeFeedTest, SaysWhereTheDataLives)
{
    const QString location = m_connection.location();
    if (onServer()) {
        EXPECT_TRUE(location.startsWith(QStringLiteral("сервер "))) << location.toStdString();
        const QString database =
            m_db.scalar(QStringLiteral("SELECT current_database()")).toString();
        EXPECT_TRUE(location.contains(QStringLiteral(", база ") + database))
            << location.toStdString();
        EXPECT_TRUE(location.contains(QStringLiteral(", пользователь postgres")))
            << location.toStdString();
    } else {
        EXPECT_EQ(location, QStringLiteral("файл в папке ") + QDir(m_raw->folder()).absolutePath());
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ChangeFeedTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// The payloads the triggers send, and what is not one of them.
TEST(NotificationPayloadTest, ReadsTheTriggersPayloads)
{
    using Kind = OthersChange::Kind;
    const struct {
        const char* payload;
        std::optional<OthersChange> change;
    } cases[] = {
        {"INSERT 7 Тарвело", OthersChange{Kind::inserted, QStringLiteral("Тарвело"), 7}},
        {"UPDATE 12 Дисциплина", OthersChange{Kind::updated, QStringLiteral("Дисциплина"), 12}},
        {"DELETE 3 Преподаватель", OthersChange{Kind::deleted, QStringLiteral("Преподаватель"), 3}},
        {"TRUNCATE 3 Тарвело", std::nullopt},
        {"UPDATE x Тарвело", std::nullopt},
        {"UPDATE 5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(PostgresNotifications::parse(QString::fromUtf8(c.payload)), c.change);
    }
}

// A server database made before the tables announced their changes: the connection says so,
// and the program's lists then change only when read again.
class ServerWithoutTriggersTest : public BothEnginesFixture {
protected:
    ServerWithoutTriggersTest() : BothEnginesFixture(EngineKind::Postgresql) {}
};

TEST_F(ServerWithoutTriggersTest, SaysItDoesNotFollow)
{
    for (const char* table : {"Преподаватель", "Дисциплина", "Тарвело"})
        m_db.exec(QStringLiteral("DROP TRIGGER announce_changed_row ON %1")
                      .arg(QString::fromUtf8(table)));
    m_connection.open();
    EXPECT_FALSE(m_connection.followsOthersChanges());
}

} // namespace
