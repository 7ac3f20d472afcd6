// The totals window reads away from the window's thread: it opens at once while another
// connection holds the lock its reading waits for, the program answers meanwhile, and "Отмена",
// closing the window or closing the program stop the reading without a box, without a hang and
// without rows; the next reading shows the rows. On both engines and on a file of the bare
// tables (no indexes, no declared references), which the totals read without their index.

#include "ReportTableModel.h"
#include "TempDatabase.h"
#include "TotalsWindow.h"
#include "WindowsFixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Far below the three seconds a held lock is waited for.
constexpr qint64 kPromptMs = 1000;

struct ReadingCase {
    const char* name;
    EngineKind engine;
    bool bare; // a file of the bare tables in place of the database of our schema
};

const ReadingCase kCases[] = {
    {"Sqlite", EngineKind::Sqlite, false},
    {"SqliteBareTables", EngineKind::Sqlite, true},
    {"Postgresql", EngineKind::Postgresql, false},
};

// All years: Иванов has a row without a discipline in 2024, Петров conducted more than planned.
const std::vector<QStringList> kAllYears = {
    {"Иванов Иван", "3", "216", "35", "181", "1", ""},
    {"Петров Пётр", "1", "72", "100", "-28", "0", "сверх плана"},
    {"Итого", "4", "288", "135", "153", "1", ""},
};

class TotalsReadingTest : public WindowsFixture, public ::testing::WithParamInterface<ReadingCase> {
protected:
    TotalsReadingTest() : WindowsFixture(GetParam().engine) {}

    void SetUp() override
    {
        if (GetParam().bare)
            m_bare = std::make_unique<TempDatabase>(TempDatabase::Schema::bare);
        const qint64 physics =
            insert(QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Физика', 72)"));
        const qint64 analysis = insert(
            QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Анализ', 144)"));
        const qint64 petrov =
            insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Петров Пётр')"));
        const qint64 ivanov =
            insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Иванов Иван')"));
        const QString load = QStringLiteral(
            "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
            "VALUES(?, ?, ?, ?, ?)");
        insert(load, {2025, 1, physics, ivanov, 30});
        insert(load, {2025, 1, analysis, ivanov, QVariant()});
        insert(load, {2024, 2, QVariant(), ivanov, 5});
        insert(load, {2025, 1, physics, petrov, 100});
        if (m_bare)
            start(m_bare->folder());
        else
            start();
    }
    void TearDown() override
    {
        releaseLock();
        WindowsFixture::TearDown();
    }

    qint64 insert(const QString& sql, const QVariantList& values = {})
    {
        return m_bare ? m_bare->insert(sql, values) : db.insert(sql, values);
    }
    void exec(const QString& sql)
    {
        if (m_bare)
            m_bare->exec(sql);
        else
            db.exec(sql);
    }
    // Another program holds the lock that every reading of the load rows waits for, three
    // seconds at most, as long as a big write of another copy of the program would.
    void holdLock()
    {
        if (GetParam().engine == EngineKind::Sqlite) {
            exec(QStringLiteral("BEGIN EXCLUSIVE"));
        } else {
            exec(QStringLiteral("BEGIN"));
            exec(QStringLiteral("LOCK TABLE Тарвело IN ACCESS EXCLUSIVE MODE"));
        }
        m_locked = true;
    }
    void releaseLock()
    {
        if (m_locked)
            exec(QStringLiteral("ROLLBACK"));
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
    static std::vector<QStringList> shown(const TotalsWindow& window)
    {
        std::vector<QStringList> rows;
        const QAbstractItemModel& model = window.model();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            rows.push_back(cells);
        }
        return rows;
    }

    std::unique_ptr<TempDatabase> m_bare;
    bool m_locked = false;
    qint64 m_clickMs = 0; // how long the menu click took to come back
};

INSTANTIATE_TEST_SUITE_P(Databases, TotalsReadingTest, ::testing::ValuesIn(kCases),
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
    EXPECT_EQ(shown(*window), kAllYears);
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
    EXPECT_EQ(shown(*window), kAllYears);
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
    EXPECT_EQ(shown(*window), kAllYears);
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
    EXPECT_EQ(shown(*window), kAllYears);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

} // namespace
