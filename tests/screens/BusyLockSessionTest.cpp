// A person's session with the real program while another program holds the file's write lock:
// a value typed into the load grid, Post pressed, and clicks and keys in the window while the
// window does not answer, as people do. The box saying that the file is busy comes within the
// busy time-out plus one second of Post, and it is the only one: the clicks and keys of the wait
// neither start waits of their own nor act afterwards. Once the lock is gone the typed value is
// still in hand and is saved, and nothing else in the file has changed. When the other program
// lets go during the wait, the save goes through and the clicks and keys of the wait are
// dropped all the same. The same for a teacher's name typed into the teacher grid and saved
// with the teacher navigator's Post while the other program holds the file for writing or
// for itself alone, clicks on a label going on meanwhile.

#include "BusyWait.h"
#include "DatabaseReader.h"
#include "ProgramFixture.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The main window's places, in its own coordinates: the stored form's geometry under a menu bar
// of about 18 pixels; each point lies well inside its control.
constexpr int kMenuBar = 18;
const QPoint kLoadPost(8 + 6 * 31 + 15, kMenuBar + 243 + 12); // the load navigator's Post
const QPoint kThirdTeacher(100, kMenuBar + 64 + 18 + 2 * 16 + 8);
const QPoint kThirdLoadRow(300, kMenuBar + 274 + 18 + 2 * 16 + 8);
const QPoint kThirdRowConducted(490, kThirdLoadRow.y()); // its "Проведено" cell
const QPoint kSecondTeacher(100, kMenuBar + 64 + 18 + 16 + 8);
const QPoint kTeacherPost(8 + 6 * 31 + 15, kMenuBar + 33 + 12); // the teacher navigator's Post
const QPoint kSearchLabel(40, kMenuBar + 8 + 6); // "Поиск преподавателя"

constexpr int kBoxDueMs = BusyWait::timeoutMs + 1000;
constexpr int kClickEveryMs = 500;

// Another program, SQLite's own command-line client, holding the file's lock from its start
// until it is released or destroyed: `begin` is the statement that takes it.
class WriteLock {
public:
    explicit WriteLock(const QString& path, const QByteArray& begin = "BEGIN IMMEDIATE")
    {
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        m_client.start(QStringLiteral("sqlite3"), {path});
        m_client.write(begin + ";\nSELECT 'locked';\n");
        QElapsedTimer timer;
        timer.start();
        while (!m_answer.contains("locked") && timer.elapsed() < 10000
               && m_client.waitForReadyRead(100))
            m_answer += m_client.readAll();
    }
    ~WriteLock() { release(); }

    bool held() const { return m_answer.trimmed() == "locked"; }
    QString answer() const { return QString::fromUtf8(m_answer); }

    void release()
    {
        if (m_client.state() == QProcess::NotRunning)
            return;
        m_client.write("COMMIT;\n.quit\n");
        m_client.closeWriteChannel();
        if (!m_client.waitForFinished(5000))
            m_client.kill();
    }

private:
    QProcess m_client;
    QByteArray m_answer;
};

std::vector<RowValues> loadTable(const DatabaseReader& db)
{
    return db.rows(QStringLiteral("SELECT Код, Год, Семестр, Дисциплина, Преподаватель, Проведено "
                                  "FROM Тарвело ORDER BY Код"));
}

QString shown(const RowValues& row)
{
    QStringList cells;
    for (const QVariant& value : row)
        cells << (value.isNull() ? QStringLiteral("NULL") : value.toString());
    return cells.join(QStringLiteral(", "));
}

// The rows in which `found` differs from `expected`, one line each, or nothing.
std::string differences(const std::vector<RowValues>& found, const std::vector<RowValues>& expected)
{
    QString text;
    if (found.size() != expected.size())
        text +=
            QStringLiteral("%1 load rows, expected %2\n").arg(found.size()).arg(expected.size());
    for (size_t row = 0; row < std::min(found.size(), expected.size()); ++row)
        if (found[row] != expected[row])
            text += QStringLiteral("row (%1), expected (%2)\n")
                        .arg(shown(found[row]), shown(expected[row]));
    return text.toStdString();
}

class BusyLockSessionTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        if (IsSkipped())
            return;
        m_db = std::make_unique<DatabaseReader>(m_program->databasePath());
        m_before = loadTable(*m_db);
        const std::vector<RowValues> teachers =
            m_db->rows(QStringLiteral("SELECT Код FROM Преподаватель ORDER BY ФИО"));
        ASSERT_GE(teachers.size(), 3u);
        const std::vector<RowValues> firstRows = m_db->rows(
            QStringLiteral("SELECT Код FROM Тарвело WHERE Преподаватель = ? ORDER BY Код"),
            {teachers.front()[0]});
        ASSERT_GE(firstRows.size(), 3u) << "the first teacher needs three load rows to click on";
        m_typedRow = firstRows.front()[0];
        // The load grid starts with the focus on the first row's year: typing over it edits
        // the row.
        const QString typed = m_display->pressKeys(m_mainWindow, {"2", "0", "3", "1"});
        ASSERT_TRUE(typed.isEmpty()) << typed.toStdString();
    }

    // What a person does to a window that does not answer: clicks another teacher, another
    // row, Post again, and presses keys, the last a digit typed over the clicked cell.
    void clickAndPressMeanwhile()
    {
        for (const QPoint& place :
             {kThirdTeacher, kThirdLoadRow, kLoadPost, kThirdLoadRow, kThirdRowConducted}) {
            const QString clicked = m_display->click(m_mainWindow, place.x(), place.y());
            EXPECT_TRUE(clicked.isEmpty()) << clicked.toStdString();
        }
        const QString pressed = m_display->pressKeys(m_mainWindow, {"Down", "Return", "5"});
        EXPECT_TRUE(pressed.isEmpty()) << pressed.toStdString();
    }

    // Closes the window, which saves the row in hand, and expects the typed year to be the
    // file's only change.
    void expectOnlyTheTypedYearSaved()
    {
        ASSERT_NO_FATAL_FAILURE(closeMainWindow()) << screenState();
        std::vector<RowValues> expected = m_before;
        for (RowValues& row : expected)
            if (row[0] == m_typedRow)
                row[1] = QVariant(qint64(2031));
        const std::string changed = differences(loadTable(*m_db), expected);
        EXPECT_TRUE(changed.empty()) << changed;
    }

    // Presses Post, does what `meanwhile` does, and returns how long after Post the box came;
    // -1 when none came within 10 s. The box is answered with Return and gone on return.
    qint64 postAndTimeTheBox(const std::function<void()>& meanwhile)
    {
        QElapsedTimer sincePost;
        const QString posted = m_display->click(m_mainWindow, kLoadPost.x(), kLoadPost.y());
        sincePost.start();
        EXPECT_TRUE(posted.isEmpty()) << posted.toStdString();
        meanwhile();
        const WindowId box = m_display->waitForWindow(m_program->pid(), 10000, m_mainWindow);
        const qint64 boxAfterMs = sincePost.elapsed();
        if (box == 0)
            return -1;
        const QString answered = m_display->pressKeys(box, {"Return"});
        EXPECT_TRUE(answered.isEmpty()) << answered.toStdString();
        QElapsedTimer closing;
        closing.start();
        while (m_display->visibleWindows(m_program->pid()).contains(box)
               && closing.elapsed() < 5000)
            QThread::msleep(50);
        EXPECT_FALSE(m_display->visibleWindows(m_program->pid()).contains(box))
            << "the box stayed after Return\n"
            << screenState();
        return boxAfterMs;
    }

    std::unique_ptr<DatabaseReader> m_db;
    std::vector<RowValues> m_before;
    QVariant m_typedRow;
};

TEST_F(BusyLockSessionTest, ClicksAndKeysDuringTheWaitLeaveOneBoxOnTime)
{
    WriteLock lock(m_program->databasePath());
    ASSERT_TRUE(lock.held()) << lock.answer().toStdString();

    // A first Post with no clicks: the program's first box loads its icons and fonts, which
    // under a sanitizer build on a busy machine costs a good part of a second of its own.
    const qint64 quietMs = postAndTimeTheBox([] {});
    ASSERT_GE(quietMs, 0) << "no box after Post on a locked file\n" << screenState();

    const qint64 busyMs = postAndTimeTheBox([&] { clickAndPressMeanwhile(); });
    ASSERT_GE(busyMs, 0) << "no box after Post and clicks on a locked file\n" << screenState();
    EXPECT_LE(busyMs, kBoxDueMs) << "without clicks the box came after " << quietMs << " ms\n"
                                 << screenState();
    RecordProperty("box_after_ms_quiet", int(quietMs));
    RecordProperty("box_after_ms_with_clicks", int(busyMs));

    // Still under the lock, no other box follows, as one would for every click or key acted
    // upon after the wait.
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    const WindowId second = m_display->waitForWindow(m_program->pid(), kBoxDueMs, m_mainWindow);
    EXPECT_EQ(second, 0u) << "another box came " << sinceAnswer.elapsed()
                          << " ms after the box was answered\n"
                          << screenState();
    const std::string changed = differences(loadTable(*m_db), m_before);
    EXPECT_TRUE(changed.empty()) << "the file changed while another program held it:\n" << changed;

    // The typed value stayed in hand; once the lock is gone it is saved.
    lock.release();
    expectOnlyTheTypedYearSaved();
}

TEST_F(BusyLockSessionTest, ClicksAndKeysOfAWaitThatEndsInTimeAreDropped)
{
    WriteLock lock(m_program->databasePath());
    ASSERT_TRUE(lock.held()) << lock.answer().toStdString();

    const QString posted = m_display->click(m_mainWindow, kLoadPost.x(), kLoadPost.y());
    ASSERT_TRUE(posted.isEmpty()) << posted.toStdString();
    clickAndPressMeanwhile();
    // The other program lets go while the save still waits.
    lock.release();

    const WindowId box = m_display->waitForWindow(m_program->pid(), kBoxDueMs, m_mainWindow);
    EXPECT_EQ(box, 0u) << "a box came though the other program let go in time\n" << screenState();
    // Acted upon, the clicks and keys would have typed 5 into the third row's hours conducted.
    expectOnlyTheTypedYearSaved();
}

// The teacher grid's path: the second teacher's name typed over and saved with the teacher
// navigator's Post while another program holds the file, for writing or for itself alone.
class TeacherNameBusyTest : public ProgramFixture,
                            public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        if (!IsSkipped())
            m_db = std::make_unique<DatabaseReader>(m_program->databasePath());
    }

    QString storedNames() const
    {
        QStringList names;
        for (const RowValues& row :
             m_db->rows(QStringLiteral("SELECT ФИО FROM Преподаватель ORDER BY Код")))
            names << row.at(0).toString();
        return names.join(QStringLiteral(", "));
    }

    std::unique_ptr<DatabaseReader> m_db;
};

TEST_P(TeacherNameBusyTest, PostAnswersWithinTheTimeoutWithOneBoxWhileClicksGoOn)
{
    const QString clicked = m_display->click(m_mainWindow, kSecondTeacher.x(), kSecondTeacher.y());
    ASSERT_TRUE(clicked.isEmpty()) << clicked.toStdString();
    ASSERT_NO_FATAL_FAILURE(settle(m_mainWindow)); // that teacher's load rows are read
    const QString before = storedNames();
    WriteLock lock(m_program->databasePath(), GetParam());
    ASSERT_TRUE(lock.held()) << lock.answer().toStdString();
    ASSERT_NO_FATAL_FAILURE(pressKeysAndSettle(m_mainWindow, {"Z", "e", "d"}));

    QElapsedTimer sincePost;
    const QString posted = m_display->click(m_mainWindow, kTeacherPost.x(), kTeacherPost.y());
    sincePost.start();
    ASSERT_TRUE(posted.isEmpty()) << posted.toStdString();
    // A person clicks on a window that seems not to answer, every half second.
    const auto clickOnTheLabelUntil = [&](qint64 untilMs, const QList<WindowId>& known) {
        WindowId other = 0;
        while (other == 0 && sincePost.elapsed() < untilMs) {
            const qint64 next = sincePost.elapsed() + kClickEveryMs;
            const QString label =
                m_display->click(m_mainWindow, kSearchLabel.x(), kSearchLabel.y());
            EXPECT_TRUE(label.isEmpty()) << label.toStdString();
            for (const WindowId window : m_display->visibleWindows(m_program->pid()))
                if (!known.contains(window))
                    other = window;
            if (other == 0 && sincePost.elapsed() < next)
                QThread::msleep(quint64(next - sincePost.elapsed()));
        }
        return other;
    };
    const WindowId box = clickOnTheLabelUntil(2 * kBoxDueMs, {m_mainWindow});
    const qint64 boxAfterMs = sincePost.elapsed();
    ASSERT_NE(box, 0u) << "no box within " << 2 * kBoxDueMs << " ms of Post\n" << screenState();
    EXPECT_LE(boxAfterMs, kBoxDueMs) << screenState();
    EXPECT_TRUE(m_display->ping(m_mainWindow, 1000).isEmpty())
        << "the window did not answer once the box came\n"
        << screenState();
    RecordProperty("box_after_ms", int(boxAfterMs));

    const QString closed = m_display->pressKeys(box, {"Return"});
    ASSERT_TRUE(closed.isEmpty()) << closed.toStdString();
    const QDeadlineTimer boxGone(kWindowTimeoutMs);
    while (m_display->visibleWindows(m_program->pid()).contains(box) && !boxGone.hasExpired())
        QThread::msleep(50);
    ASSERT_FALSE(m_display->visibleWindows(m_program->pid()).contains(box)) << screenState();
    // Still under the lock, the clicks go on and no other box comes.
    const qint64 answeredAtMs = sincePost.elapsed();
    const WindowId second = clickOnTheLabelUntil(answeredAtMs + kBoxDueMs, {m_mainWindow, box});
    EXPECT_EQ(second, 0u) << "another box came\n" << screenState();
    EXPECT_TRUE(m_display->ping(m_mainWindow, 1000).isEmpty()) << screenState();

    // The typed name stayed in hand, unsaved: closing the window, once the lock is gone, saves
    // it.
    lock.release();
    EXPECT_EQ(storedNames(), before) << "the file changed while another program held it";
    ASSERT_NO_FATAL_FAILURE(closeMainWindow()) << screenState();
    EXPECT_TRUE(storedNames().contains(QStringLiteral("Zed"))) << storedNames().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locks, TeacherNameBusyTest,
                         ::testing::Values("BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"),
                         [](const auto& info) {
                             return std::string(info.param).substr(std::string("BEGIN ").size());
                         });

} // namespace
