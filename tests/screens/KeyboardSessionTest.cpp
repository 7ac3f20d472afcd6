// A person's session with the real program on the keyboard alone: Ctrl+F and a part of a name
// to search, Tab to the search button and on to the load grid, a new row with the Insert key,
// its year and semester typed, its discipline chosen from the drop-down list, Ctrl+S to save it
// (it is in the file while the program still runs), then F10 and the arrows to open "Сводка",
// its CSV saved with Alt and the button's letter through the save dialog, Esc to close it. The
// keys of each step are typed ahead, as a quick typist does, without waiting for the program
// between them; the test waits only for what the step leads to.

#include "DatabaseReader.h"
#include "ProgramFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// The keys that type `text` (Latin letters, digits and the characters of a path).
QStringList keysTyping(const QString& text)
{
    QStringList keys;
    for (const QChar c : text) {
        if (c == QLatin1Char('/'))
            keys << QStringLiteral("slash");
        else if (c == QLatin1Char('-'))
            keys << QStringLiteral("minus");
        else if (c == QLatin1Char('_'))
            keys << QStringLiteral("underscore");
        else if (c == QLatin1Char('.'))
            keys << QStringLiteral("period");
        else
            keys << QString(c);
    }
    return keys;
}

qint64 loadRowCount(const DatabaseReader& db)
{
    return db.rows(QStringLiteral("SELECT count(*) FROM Тарвело")).at(0).at(0).toLongLong();
}

// The newest load row with its teacher's name.
std::vector<RowValues> newestRow(const DatabaseReader& db)
{
    return db.rows(
        QStringLiteral("SELECT Тарвело.Год, Тарвело.Семестр, Тарвело.Дисциплина, Преподаватель.ФИО "
                       "FROM Тарвело JOIN Преподаватель ON Преподаватель.Код = "
                       "Тарвело.Преподаватель WHERE Тарвело.Код = (SELECT max(Код) FROM Тарвело)"));
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeyboardSessionTest : public ProgramFixture {};

TEST_F(KeyboardSessionTest, SearchNewRowCtrlSAndTheTotalsAsCsvWithoutAMouse)
{
    const DatabaseReader db(m_program->databasePath());
    const qint64 loadRows = loadRowCount(db);

    // "волк" finds the Волковы; Tab passes the search button (Space presses it), the year and
    // the semester to the load grid.
    const QStringList search = {"ctrl+f", "Cyrillic_ve", "Cyrillic_o", "Cyrillic_el", "Cyrillic_ka",
                                "Tab",    "space",       "Tab",        "Tab",         "Tab"};
    const QStringList newRow = {"Insert", "2",   "0",        "3",    "0",      "Tab",
                                "1",      "Tab", "alt+Down", "Down", "Return", "ctrl+s"};
    ASSERT_NO_FATAL_FAILURE(pressKeysAndSettle(m_mainWindow, search + newRow));

    ASSERT_EQ(loadRowCount(db), loadRows + 1) << "Ctrl+S saved no row\n" << screenState();
    const std::vector<RowValues> saved = newestRow(db);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0][0].toLongLong(), 2030);
    EXPECT_EQ(saved[0][1].toLongLong(), 1);
    EXPECT_TRUE(saved[0][2].isValid()) << "no discipline chosen";
    EXPECT_TRUE(saved[0][3].toString().contains(QStringLiteral("Волков")))
        << saved[0][3].toString().toStdString();

    QString keyError = m_display->pressKeys(m_mainWindow, {"F10", "Right", "Return"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    const WindowId totals = m_display->waitForWindowNamed(
        m_program->pid(), QStringLiteral("Сводка нагрузки"), kWindowTimeoutMs);
    ASSERT_NE(totals, 0u) << "F10, Right, Enter did not open \"Сводка\"\n" << screenState();

    keyError = m_display->pressKeys(totals, {"alt+v"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    const WindowId dialog = m_display->waitForWindowNamed(
        m_program->pid(), QStringLiteral("Сохранить CSV"), kWindowTimeoutMs);
    ASSERT_NE(dialog, 0u) << "Alt+V showed no save dialog\n" << screenState();
    const QString csv =
        QFileInfo(m_program->databasePath()).absolutePath() + QStringLiteral("/keys.csv");
    keyError = m_display->pressKeys(dialog, QStringList{"ctrl+a"} + keysTyping(csv)
                                                + QStringList{"Return"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    // The file is written once the dialog has taken Return, before the window answers again.
    ASSERT_NO_FATAL_FAILURE(settle(totals));
    const QByteArray written = fileContents(csv);
    ASSERT_FALSE(written.isEmpty()) << "no CSV at " << csv.toStdString() << "\n" << screenState();
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    EXPECT_TRUE(written.contains(QStringLiteral("Итого").toUtf8()));

    keyError = m_display->pressKeys(totals, {"Escape"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    const QDeadlineTimer deadline(kWindowTimeoutMs);
    while (m_display->visibleWindows(m_program->pid()).contains(totals) && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(m_display->visibleWindows(m_program->pid()).contains(totals))
        << "Esc left \"Сводка\" open\n"
        << screenState();

    ASSERT_NO_FATAL_FAILURE(closeMainWindow());
}

} // namespace
