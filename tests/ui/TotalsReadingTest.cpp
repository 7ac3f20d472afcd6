// The totals window reads away from the window's thread: it opens at once while another
// connection holds the lock its reading waits for, the program answers meanwhile, and "Отмена",
// closing the window or closing the program stop the reading without a box, without a hang and
// without rows; the next reading shows the rows, and so does F5. On both engines and on a file of
// the bare tables (no indexes, no declared references), which the totals read without their
// index; a server that refuses the reading's connection is told as any failed reading.

#include "DatabaseSettings.h"
#include "ModelCells.h"
#include "ReportTableModel.h"
#include "SocketProxy.h"
#include "TotalsWindow.h"
#include "WindowsFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

namespace {

// Far below the three seconds a held lock is waited for.
constexpr qint64 kPromptMs = 1000;

// All years: Иванов has a row without a discipline in 2024, Петров conducted more than planned.
const std::vector<QStringList> kAllYears = {
    {"Иванов Иван", "3", "216", "35", "181", "1", ""},
    {"Петров Пётр", "1", "72", "100", "-28", "0", "сверх плана"},
    {"Итого", "4", "288", "135", "153", "1", ""},
};

class TotalsReadingTest : public WindowsFixture,
                          public ::testing::WithParamInterface<DatabaseSetup> {
protected:
    TotalsReadingTest() : WindowsFixture(GetParam()) {}

    void SetUp() override
    {
        const qint64 physics = db.insert(
            QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Физика', 72)"));
        m_analysis = db.insert(
            QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Анализ', 144)"));
        m_petrov =
            db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Петров Пётр')"));
        const qint64 ivanov =
            db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Иванов Иван')"));
        const QString load = QStringLiteral(
            "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
            "VALUES(?, ?, ?, ?, ?)");
        db.insert(load, {2025, 1, physics, ivanov, 30});
        db.insert(load, {2025, 1, m_analysis, ivanov, QVariant()});
        db.insert(load, {2024, 2, QVariant(), ivanov, 5});
        db.insert(load, {2025, 1, physics, m_petrov, 100});
        start();
    }
    void TearDown() override
    {
        releaseLock();
        WindowsFixture::TearDown();
    }

    // Another program holds the lock that every reading of the load rows waits for, three
    // seconds at most, as long as a big write of another copy of the program would.
    void holdLock()
    {
        if (GetParam().engine == EngineKind::Sqlite) {
            db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            db.exec(QStringLiteral("BEGIN"));
            db.exec(QStringLiteral("LOCK TABLE Тарвело IN ACCESS EXCLUSIVE MODE"));
        }
        m_locked = true;
    }
    void releaseLock()
    {
        if (m_locked)
            db.exec(QStringLiteral("ROLLBACK"));
        m_locked = false;
    }
    // Opens the totals window as a user does, and waits until the reading waits for the lock,
    // where the server shows it.
    TotalsWindow* openWhileLocked()
    {
        holdLock();
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                          Form1->MainMenu1->actionGeometry(Form1->N2).center());
        m_clickMs = clock.elapsed();
        TotalsWindow* window = Form1->totalsWindow();
        if (window && GetParam().engine == EngineKind::Postgresql) {
            EXPECT_TRUE(QTest::qWaitFor(
                [this] {
                    // Inside the lock's transaction the server shows the activity as of the
                    // first look, unless told to look again.
                    db.scalar(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
                    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                    "WHERE wait_event_type = 'Lock'"))
                               .toLongLong()
                           > 0;
                },
                5000));
        }
        return window;
    }
    static bool waitForRows(const TotalsWindow& window)
    {
        return QTest::qWaitFor([&window] { return !window.reading(); }, 10000);
    }
    template <class T>
    static T* child(const TotalsWindow& window, const char* name)
    {
        return window.findChild<T*>(QString::fromUtf8(name));
    }

    qint64 m_petrov = 0;
    qint64 m_analysis = 0;
    bool m_locked = false;
    qint64 m_clickMs = 0; // how long the menu click took to come back
};

INSTANTIATE_TEST_SUITE_P(Databases, TotalsReadingTest, ::testing::ValuesIn(kDatabaseSetups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TotalsReadingTest, OpensAtOnceWhileTheReadingWaitsAndTheProgramAnswers)
{
    TotalsWindow* window = openWhileLocked();
    ASSERT_NE(window, nullptr);
    EXPECT_LT(m_clickMs, kPromptMs) << "the menu click waited for the reading";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->reading());
    EXPECT_TRUE(child<QProgressBar>(*window, "busyBar")->isVisible());
    EXPECT_TRUE(child<QPushButton>(*window, "cancelButton")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*window, "csvButton")->isEnabled())
        << "an empty table is not offered for saving while the rows are read";

    // The main window takes typing while the sums are read.
    QTest::keyClicks(Form1->Edit1, QStringLiteral("Iva"));
    EXPECT_EQ(Form1->Edit1->text(), QStringLiteral("Iva"));
    EXPECT_TRUE(window->reading());

    releaseLock();
    ASSERT_TRUE(waitForRows(*window));
    EXPECT_EQ(cellsOf(window->model()), kAllYears);
    EXPECT_FALSE(child<QProgressBar>(*window, "busyBar")->isVisible());
    EXPECT_TRUE(child<QPushButton>(*window, "csvButton")->isEnabled());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(TotalsReadingTest, CancelLeavesNoRowsAndTheNextRefreshShowsThem)
{
    TotalsWindow* window = openWhileLocked();
    ASSERT_NE(window, nullptr);
    auto* cancel = child<QPushButton>(*window, "cancelButton");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(window->reading());
    EXPECT_EQ(window->model().rowCount(), 0);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(child<QProgressBar>(*window, "busyBar")->isVisible());
    EXPECT_TRUE(window->isVisible());

    // The cancelled reading's failure, were it let through, would come as a box meanwhile.
    releaseLock();
    QTest::mouseClick(child<QPushButton>(*window, "refreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForRows(*window));
    EXPECT_EQ(cellsOf(window->model()), kAllYears);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(TotalsReadingTest, ClosingTheWindowStopsTheReadingAndOpeningReadsAgain)
{
    TotalsWindow* window = openWhileLocked();
    ASSERT_NE(window, nullptr);
    window->close(); // as the title bar's close button does
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->reading());

    releaseLock();
    QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                      Form1->MainMenu1->actionGeometry(Form1->N2).center());
    ASSERT_TRUE(waitForRows(*window));
    EXPECT_EQ(cellsOf(window->model()), kAllYears);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(TotalsReadingTest, ClosingTheProgramWhileReadingNeitherWaitsNorShowsABox)
{
    ASSERT_NE(openWhileLocked(), nullptr);
    QElapsedTimer clock;
    clock.start();
    WindowsFixture::TearDown();
    EXPECT_LT(clock.elapsed(), kPromptMs) << "closing waited for the reading";
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A reading that fails (the lock held past the wait) says why once, and the window stays.
TEST_P(TotalsReadingTest, FailedReadingIsShownOnce)
{
    TotalsWindow* window = openWhileLocked();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForRows(*window));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_FALSE(dialogs.boxes[0].text.isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->model().rowCount(), 0);

    releaseLock();
    QTest::mouseClick(child<QPushButton>(*window, "refreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForRows(*window));
    EXPECT_EQ(cellsOf(window->model()), kAllYears);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

// F5 reads anew as "Обновить" does: a load row added by another program shows.
TEST_P(TotalsReadingTest, F5ReadsTheTotalsAnew)
{
    QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                      Form1->MainMenu1->actionGeometry(Form1->N2).center());
    TotalsWindow* window = Form1->totalsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForRows(*window));
    ASSERT_EQ(cellsOf(window->model()), kAllYears);

    db.insert(
        QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                       "VALUES(2025, 2, ?, ?, 0)"),
        {m_analysis, m_petrov});
    QApplication::setActiveWindow(window);
    QTest::keyClick(child<QTableView>(*window, "totalsView"), Qt::Key_F5);
    EXPECT_TRUE(window->reading()) << "F5 started no reading";
    ASSERT_TRUE(waitForRows(*window));
    const std::vector<QStringList> expected = {
        {"Иванов Иван", "3", "216", "35", "181", "1", ""},
        {"Петров Пётр", "2", "216", "100", "116", "0", ""},
        {"Итого", "5", "432", "135", "297", "1", ""},
    };
    EXPECT_EQ(cellsOf(window->model()), expected);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The reading's own connection to the server is made on the reading thread: a server out of
// reach for new connections keeps neither the menu click nor the program waiting, and says why
// once, as any failed reading does; the window stays, and reads once the server is reached again.
// The program works through a relay that can refuse new connections while its own stays.
class TotalsServerConnectTest : public WindowsFixture {
protected:
    TotalsServerConnectTest() : WindowsFixture(EngineKind::Postgresql) {}

    void startThroughRelay()
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile settings(m_folder.filePath(DatabaseSettings::fileName()));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        const QString database = db.scalar(QStringLiteral("SELECT current_database()")).toString();
        settings.write("[database]\npostgresql=\"" + m_relay.conninfo(database).toUtf8() + "\"\n");
        settings.close();
        start(m_folder.path());
    }

    SocketProxy m_relay;
    QTemporaryDir m_folder;
};

TEST_F(TotalsServerConnectTest, ARefusedConnectionIsShownOnceAndTheWindowStays)
{
    const qint64 teacher = addTeacher(QStringLiteral("Иванов Иван"));
    addLoad(teacher, addDiscipline(QStringLiteral("Физика"), 72), 30);
    startThroughRelay();
    ASSERT_FALSE(HasFatalFailure());
    m_relay.setReachable(false); // the program's own connection stays

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                      Form1->MainMenu1->actionGeometry(Form1->N2).center());
    EXPECT_LT(clock.elapsed(), kPromptMs) << "the menu click waited for the connection";
    // The refusal comes back through the event loop, not from within the click.
    EXPECT_TRUE(dialogs.boxes.empty()) << "the connection was tried on the window's thread";
    TotalsWindow* window = Form1->totalsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->reading(); }, 10000));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
        QStringLiteral("Не удаётся подключиться к серверу базы данных")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->model().rowCount(), 0);

    m_relay.setReachable(true);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("refreshButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->reading(); }, 10000));
    EXPECT_EQ(window->model().rowCount(), 2); // the teacher and the totals
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

} // namespace
