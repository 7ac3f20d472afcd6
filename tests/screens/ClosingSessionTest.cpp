// A person's session with the real program: hours typed into a load row that another program
// then deletes, and the main window closed twice. The first close meets the conflict box, whose
// default (Enter) goes back to the row and keeps the window; the second close is answered with
// the other button ("Взять сохранённое", reached with Tab), and the program ends with code 0,
// the file as the other program left it.

#include "DatabaseReader.h"
#include "ProgramFixture.h"
#include "RunProgram.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

std::vector<RowValues> table(const DatabaseReader& db, const char* name)
{
    return db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY Код").arg(QString::fromUtf8(name)));
}

std::vector<std::vector<RowValues>> allTables(const DatabaseReader& db)
{
    return {table(db, "Тарвело"), table(db, "Преподаватель"), table(db, "Дисциплина")};
}

class ClosingSessionTest : public ProgramFixture {
protected:
    // Waits for the box the program shows, captioned with its title.
    WindowId waitForBox() const
    {
        return m_display->waitForWindowNamed(m_program->pid(), QStringLiteral("Tarvelo"),
                                             kWindowTimeoutMs);
    }
    bool gone(WindowId window) const
    {
        const QDeadlineTimer deadline(kWindowTimeoutMs);
        while (m_display->visibleWindows(m_program->pid()).contains(window)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }
};

TEST_F(ClosingSessionTest, DeletedRowGoneBackToThenTakenAsStoredEndsTheProgram)
{
    const DatabaseReader db(m_program->databasePath());
    const std::vector<RowValues> first = db.rows(QStringLiteral(
        "SELECT Тарвело.Код, Тарвело.Проведено FROM Тарвело WHERE Преподаватель = (SELECT Код "
        "FROM Преподаватель ORDER BY ФИО COLLATE RUSSIAN, Код LIMIT 1) ORDER BY Тарвело.Код"));
    ASSERT_FALSE(first.empty()) << "the first teacher of the demo database has no load rows";
    ASSERT_NE(first.front()[1].toString(), QStringLiteral("44")) << "44 is stored there already";
    const QVariant typedRow = first.front()[0];

    // The load grid has the focus on the first row's year; five columns right are its hours
    // conducted. The disciplines window, opened from the menu after them, shows that the keys
    // before it have been taken: the row is in hand.
    QString keyError = m_display->pressKeys(
        m_mainWindow, {"Right", "Right", "Right", "Right", "Right", "4", "4", "F10", "Return"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    ASSERT_NE(m_display->waitForWindowNamed(m_program->pid(), QStringLiteral("Дисциплинs"),
                                            kWindowTimeoutMs),
              0u)
        << "F10 and Enter did not open the disciplines window\n"
        << screenState();

    const ProgramRun deleted =
        runProgram({.program = QStringLiteral("sqlite3"),
                    .arguments = {m_program->databasePath(),
                                  QStringLiteral("DELETE FROM Тарвело WHERE Код = %1")
                                      .arg(typedRow.toLongLong())},
                    .timeoutMs = 10000});
    ASSERT_TRUE(deleted.succeeded()) << deleted.report;
    const std::vector<std::vector<RowValues>> othersFile = allTables(db);

    QString closeError = m_display->requestClose(m_mainWindow);
    ASSERT_TRUE(closeError.isEmpty()) << closeError.toStdString();
    const WindowId firstBox = waitForBox();
    ASSERT_NE(firstBox, 0u) << "closing showed no box\n" << screenState();
    keyError = m_display->pressKeys(firstBox, {"Return"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    ASSERT_TRUE(gone(firstBox)) << "the box stayed after Enter\n" << screenState();
    EXPECT_TRUE(m_display->visibleWindows(m_program->pid()).contains(m_mainWindow))
        << "going back did not keep the main window\n"
        << screenState();
    EXPECT_EQ(m_program->exitCode(), -1) << "the program ended though the user went back\n"
                                         << m_program->output().toStdString();

    closeError = m_display->requestClose(m_mainWindow);
    ASSERT_TRUE(closeError.isEmpty()) << closeError.toStdString();
    const WindowId secondBox = waitForBox();
    ASSERT_NE(secondBox, 0u) << "the second close showed no box\n" << screenState();
    keyError = m_display->pressKeys(secondBox, {"Tab", "space"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    ASSERT_TRUE(m_program->waitForExit(kExitTimeoutMs))
        << "the program did not end after the second close's answer\n"
        << screenState();
    EXPECT_EQ(m_program->exitCode(), 0) << m_program->output().toStdString();
    EXPECT_EQ(allTables(db), othersFile);
}

} // namespace
