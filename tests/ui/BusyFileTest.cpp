// Another program holds the database file, for writing (BEGIN IMMEDIATE) or for itself alone
// (BEGIN EXCLUSIVE, where reading waits too). Whatever the user does, an action that needs the
// file waits for it at most the busy time-out in all and then says so in one box; an action that
// does not need it goes on at once; the keys that queued up while the program waited are dropped,
// not acted upon as if they came after. Each action is done as a person does it, with keys and
// clicks on the real widgets: a teacher's name typed into the teacher grid and saved with the
// teacher navigator's Post or by leaving the row, a load row's hours saved with Post, a
// discipline saved in the disciplines window, a teacher deleted, a search, the totals window, and
// a change of another copy read anew by itself. On our schema and on a file of the bare tables.

#include "BusyWait.h"
#include "ReportTableModel.h"
#include "TempDatabase.h"
#include "TotalsWindow.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

constexpr qint64 kTimeoutMs = BusyWait::timeoutMs;
// How late the box may come: the time-out and one second.
constexpr qint64 kDueMs = kTimeoutMs + 1000;
// How long an action that needs nothing held, or a stall of the event loop, may take at most.
constexpr qint64 kPromptMs = 1000;

enum class Action {
    TeacherNamePost,
    TeacherNameLeftByKey,
    LoadRowPost,
    DisciplinePost,
    TeacherDelete,
    Search,
    TotalsWindow,
    OthersChangeReadAnew,
};
enum class Lock { Immediate, Exclusive };

struct BusyCase {
    Action action;
    Lock lock;
    TempDatabase::Schema schema;
};

// The actions' names, in the order of Action.
constexpr const char* kActionNames[] = {
    "TeacherNamePost", "TeacherNameLeftByKey", "LoadRowPost",
    "DisciplinePost",  "TeacherDelete",        "Search",
    "TotalsWindow",    "OthersChangeReadAnew",
};

std::vector<BusyCase> allCases()
{
    std::vector<BusyCase> cases;
    for (const TempDatabase::Schema schema :
         {TempDatabase::Schema::ours, TempDatabase::Schema::bare})
        for (const Lock lock : {Lock::Immediate, Lock::Exclusive})
            for (size_t action = 0; action < std::size(kActionNames); ++action)
                cases.push_back({Action(action), lock, schema});
    return cases;
}

std::string caseName(const BusyCase& busy)
{
    return std::string(kActionNames[size_t(busy.action)])
           + (busy.lock == Lock::Immediate ? "_Immediate" : "_Exclusive")
           + (busy.schema == TempDatabase::Schema::ours ? "_OurSchema" : "_BareTables");
}

class BusyFileTest : public WindowsFixture, public ::testing::WithParamInterface<BusyCase> {
protected:
    BusyFileTest() : m_file(GetParam().schema) {}

    void SetUp() override
    {
        m_physics = m_file.insert(
            QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Физика', 72)"));
        m_antonov =
            m_file.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Антонов Пётр')"));
        m_borisov =
            m_file.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Борисов Иван')"));
        m_load = m_file.insert(
            QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, "
                           "Проведено) VALUES(2025, 1, ?, ?, 10)"),
            {m_physics, m_antonov});
        start(m_file.folder());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }
    void TearDown() override
    {
        release();
        WindowsFixture::TearDown();
    }

    bool isWrite() const
    {
        return GetParam().action != Action::Search && GetParam().action != Action::TotalsWindow
               && GetParam().action != Action::OthersChangeReadAnew;
    }
    // Whether the action needs what the other program holds and so meets the lock.
    bool meetsTheLock() const
    {
        return isWrite()
               || (GetParam().lock == Lock::Exclusive
                   && GetParam().action != Action::OthersChangeReadAnew);
    }

    void hold()
    {
        m_file.exec(GetParam().lock == Lock::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                       : QStringLiteral("BEGIN EXCLUSIVE"));
        m_held = true;
    }
    void release()
    {
        if (m_held)
            m_file.exec(QStringLiteral("COMMIT"));
        m_held = false;
    }

    std::vector<QString> errorTexts() const
    {
        std::vector<QString> texts;
        for (const RecordingDialogs::Box& box : dialogs.boxes)
            if (box.kind == RecordingDialogs::Kind::Error)
                texts.push_back(box.text);
        return texts;
    }
    QString storedTeacher(qint64 key) const
    {
        return m_file.scalar(QStringLiteral("SELECT ФИО FROM Преподаватель WHERE Код=?"), {key})
            .toString();
    }

    static void clickRow(TDBGrid* grid, int row, int column)
    {
        const QModelIndex index = grid->model()->index(row, column);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    // Types `text` into `widget`, a key for each letter, Cyrillic ones too, which QTest's key
    // clicks cannot name.
    static void type(QWidget* widget, const QString& text)
    {
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(letter.toUpper().unicode()),
                                QString(letter), Qt::NoModifier);
    }
    // Types `text` over the current cell of `grid`: the first key opens the cell editor.
    static void typeOver(TDBGrid* grid, const QString& text)
    {
        grid->setFocus();
        type(grid, text.left(1));
        type(QApplication::focusWidget(), text.mid(1));
    }
    static void clickMenu(TMenuItem* item)
    {
        QTest::mouseClick(Form1->MainMenu1, Qt::LeftButton, {},
                          Form1->MainMenu1->actionGeometry(item).center());
    }

    // What a person does before and while the other program holds the file, up to the action
    // itself, which `act` then does.
    std::function<void()> prepare()
    {
        switch (GetParam().action) {
        case Action::TeacherNamePost:
        case Action::TeacherNameLeftByKey:
            clickRow(Form1->DBGrid2, 1, 0);
            hold();
            typeOver(Form1->DBGrid2, QStringLiteral("Zed"));
            if (GetParam().action == Action::TeacherNamePost)
                return [] { clickButton(Form1->DBNavigator2, TNavigateBtn::nbPost); };
            return [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); };
        case Action::LoadRowPost:
            hold();
            clickRow(Form1->DBGrid1, 0, loadColumn(QStringLiteral("Проведено")));
            typeOver(Form1->DBGrid1, QStringLiteral("44"));
            return [] { clickButton(Form1->DBNavigator1, TNavigateBtn::nbPost); };
        case Action::DisciplinePost:
            clickMenu(Form1->N1);
            hold();
            clickRow(Form3->DBGrid2, 0, disciplineColumn(QStringLiteral("Дисциплина")));
            typeOver(Form3->DBGrid2, QStringLiteral("Химия"));
            return [] { clickButton(Form3->DBNavigator2, TNavigateBtn::nbPost); };
        case Action::TeacherDelete:
            clickRow(Form1->DBGrid2, 1, 0);
            hold();
            return [] { clickButton(Form1->DBNavigator2, TNavigateBtn::nbDelete); };
        case Action::Search:
            hold();
            Form1->Edit1->setFocus();
            type(Form1->Edit1, QStringLiteral("бор"));
            return [] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); };
        case Action::TotalsWindow:
            hold();
            return [] { clickMenu(Form1->N2); };
        case Action::OthersChangeReadAnew:
            m_file.exec(QStringLiteral("UPDATE Преподаватель SET ФИО='Антонова Мария' WHERE Код=?"),
                        {m_antonov});
            hold();
            return [] {};
        }
        return [] {};
    }

    static void clickButton(TDBNavigator* navigator, TNavigateBtn button)
    {
        QTest::mouseClick(navigator->button(button), Qt::LeftButton);
    }
    static int loadColumn(const QString& title) { return column(Form1->DBGrid1, title); }
    static int disciplineColumn(const QString& title) { return column(Form3->DBGrid2, title); }
    static int column(TDBGrid* grid, const QString& title)
    {
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            if (grid->model()->headerData(column, Qt::Horizontal).toString() == title)
                return column;
        ADD_FAILURE() << "no column " << title.toStdString();
        return 0;
    }

    // The longest time the event loop took for one turn over `ms`.
    static qint64 longestStallOver(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 longest = 0;
        while (clock.elapsed() < ms) {
            QElapsedTimer turn;
            turn.start();
            QTest::qWait(10);
            longest = std::max(longest, turn.elapsed());
        }
        return longest;
    }

    TempDatabase m_file;
    bool m_held = false;
    qint64 m_physics = 0;
    qint64 m_antonov = 0;
    qint64 m_borisov = 0;
    qint64 m_load = 0;
};

TEST_P(BusyFileTest, WaitsAtMostTheTimeoutAndSaysSoOnce)
{
    const std::function<void()> act = prepare();
    ASSERT_TRUE(errorTexts().empty()) << errorTexts().front().toStdString();
    const QVariant teacherBefore = DataModule2->PrepodКод->value();

    // A key that queued up while the program waited: acted upon, it would move to the next
    // teacher and with that save the row in hand once more.
    if (meetsTheLock() && GetParam().action != Action::TotalsWindow) {
        QCoreApplication::postEvent(Form1->DBGrid2,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        QCoreApplication::postEvent(
            Form1->DBGrid2, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
    }
    QElapsedTimer clock;
    clock.start();
    act();
    const qint64 actedMs = clock.elapsed();

    switch (GetParam().action) {
    case Action::TotalsWindow: {
        // The reading runs on a thread of its own: the click returns at once, and the reading
        // either shows its rows or says once that the file is busy.
        EXPECT_LT(actedMs, kPromptMs);
        const TotalsWindow* window = Form1->totalsWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !errorTexts().empty() || !window->reading(); },
                                    3 * kDueMs));
        EXPECT_LE(clock.elapsed(), kDueMs);
        if (!meetsTheLock()) {
            EXPECT_GT(window->model().rowCount(), 0);
        }
        break;
    }
    case Action::OthersChangeReadAnew: {
        // The change is read while the other program lets it be read, and tried again until then;
        // the window answers all the while.
        EXPECT_LT(longestStallOver(1500), kPromptMs);
        if (GetParam().lock == Lock::Exclusive) {
            EXPECT_TRUE(teacherNames().contains(QStringLiteral("Антонов Пётр")));
            release();
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return teacherNames().contains(QStringLiteral("Антонова Мария")); }, kDueMs))
            << teacherNames().join(QStringLiteral(", ")).toStdString();
        break;
    }
    default:
        EXPECT_LE(actedMs, kDueMs);
        if (meetsTheLock()) {
            EXPECT_GE(actedMs, kTimeoutMs - 100) << "gave up without waiting for the file";
        } else {
            EXPECT_LT(actedMs, kPromptMs);
        }
        QCoreApplication::processEvents();
        break;
    }

    const std::vector<QString> errors = errorTexts();
    if (meetsTheLock()) {
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no box" : "more than one box");
        EXPECT_TRUE(errors.front().contains(QStringLiteral("занят")))
            << errors.front().toStdString();
    } else {
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    }
    if (meetsTheLock() && GetParam().action != Action::Search
        && GetParam().action != Action::TotalsWindow) {
        EXPECT_EQ(DataModule2->PrepodКод->value(), teacherBefore)
            << "the queued key was acted upon";
    }

    // Nothing was written while the other program held the file; what was typed is still in hand.
    release();
    EXPECT_EQ(storedTeacher(m_borisov), QStringLiteral("Борисов Иван"));
    EXPECT_EQ(m_file.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код=?"), {m_load})
                  .toLongLong(),
              10);
    EXPECT_EQ(
        m_file.scalar(QStringLiteral("SELECT Дисциплина FROM Дисциплина WHERE Код=?"), {m_physics})
            .toString(),
        QStringLiteral("Физика"));
    if (GetParam().action == Action::TeacherNamePost
        || GetParam().action == Action::TeacherNameLeftByKey) {
        EXPECT_EQ(DataModule2->PrepodФИО->value().toString(), QStringLiteral("Zed"));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BusyFileTest, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return caseName(info.param); });

} // namespace
