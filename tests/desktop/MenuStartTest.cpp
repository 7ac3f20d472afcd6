// The program installed as the package installs it and started as the desktop menu starts it:
// by the desktop entry's command, in a fresh home folder, under Xvfb. The first start asks once
// whether to make a database in the user's data folder; "make" leads to the main window on the
// new, empty database without an error box; the next start asks nothing; "quit" makes nothing.

#include "DesktopEntry.h"
#include "RunProgram.h"
#include "XvfbDisplay.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kWindowTimeoutMs = 15000;
const QString kMainWindow = QStringLiteral("Тарвело преподавателей");
const QString kTitle = QStringLiteral("Tarvelo"); // the caption of the program's boxes

// The rows of a table of the database file; -1 when it cannot be read.
qint64 rowCount(const QString& database, const char* table)
{
    sqlite3* handle = nullptr;
    qint64 rows = -1;
    if (sqlite3_open_v2(database.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return rows;
}

class MenuStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString missing = XvfbDisplay::missingProgram(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString()
                         << " is not installed; this test starts the program under Xvfb";
        ASSERT_TRUE(m_prefix.isValid() && m_home.isValid());
        const ProgramRun install = runProgram(
            {.program = QStringLiteral(TARVELO_CMAKE),
             .arguments = {QStringLiteral("--install"), QStringLiteral(TARVELO_BINARY_DIR),
                           QStringLiteral("--prefix"), m_prefix.path()},
             .timeoutMs = 300000});
        ASSERT_TRUE(install.succeeded()) << install.report;
        m_entry = readDesktopEntry(
            m_prefix.filePath(QStringLiteral("share/applications/" TARVELO_APP_ID ".desktop")));
        ASSERT_FALSE(m_entry.isEmpty()) << "the installed layout has no desktop entry";
        m_display = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(m_display->startError().isEmpty()) << m_display->startError().toStdString();
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(3000);
        }
    }

    // Starts the entry's command line as the menu does: found on the PATH (where the package puts
    // it), in the home folder, with the desktop's usual environment and no XDG_DATA_HOME.
    void startFromTheMenu()
    {
        const QString bin = m_prefix.filePath(QStringLiteral("bin"));
        ASSERT_FALSE(QStandardPaths::findExecutable(m_entry.value(QStringLiteral("TryExec")), {bin})
                         .isEmpty())
            << "TryExec names no installed program, so the menu would hide the entry";
        QStringList command =
            m_entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_FALSE(command.isEmpty());
        const QString program = QStandardPaths::findExecutable(command.takeFirst(), {bin});
        ASSERT_FALSE(program.isEmpty()) << "the entry's command is not installed";

        QProcessEnvironment environment = m_display->clientEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("PATH"),
                           bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("TARVELO_TEST_AUTOCLOSE_MS"));
        if (!environment.contains(QStringLiteral("ASAN_OPTIONS")))
            environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_program.setProcessEnvironment(environment);
        m_program.setWorkingDirectory(m_home.path());
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(program, command);
        ASSERT_TRUE(m_program.waitForStarted(10000)) << m_program.errorString().toStdString();
    }

    // Waits for the main window and checks that it is the program's only window.
    WindowId mainWindowAlone()
    {
        const WindowId window =
            m_display->waitForWindowNamed(m_program.processId(), kMainWindow, kWindowTimeoutMs);
        EXPECT_NE(window, 0u) << "no main window\n" << screenState();
        // A box of the data module would have come up before the main window and be up still.
        EXPECT_EQ(m_display->visibleWindows(m_program.processId()), QList<WindowId>{window})
            << screenState();
        return window;
    }

    void closeAndExpectZero(WindowId window)
    {
        ASSERT_TRUE(m_display->requestClose(window).isEmpty());
        ASSERT_TRUE(m_program.waitForFinished(kWindowTimeoutMs)) << screenState();
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_program.exitCode(), 0) << output();
    }

    std::string output() { return QString::fromUtf8(m_program.readAll()).toStdString(); }
    std::string screenState()
    {
        return "windows:\n" + m_display->windowTree().toStdString() + "program output:\n"
               + output();
    }

    QString dataFolder() const { return m_home.filePath(QStringLiteral(".local/share/tarvelo")); }
    QString database() const { return dataFolder() + QStringLiteral("/db.mdb"); }

    QTemporaryDir m_prefix;
    QTemporaryDir m_home;
    QMap<QString, QString> m_entry;
    std::unique_ptr<XvfbDisplay> m_display;
    QProcess m_program;
};

TEST_F(MenuStartTest, FirstStartMakesAnEmptyDatabaseOnRequestAndTheNextAsksNothing)
{
    startFromTheMenu();
    const WindowId question = m_display->waitForWindow(m_program.processId(), kWindowTimeoutMs);
    ASSERT_NE(question, 0u) << "nothing came up\n" << screenState();
    ASSERT_EQ(m_display->windowName(question), kTitle) << "the first window is not the question\n"
                                                       << screenState();
    EXPECT_FALSE(QFileInfo::exists(database())) << "made before the user answered";
    // Enter presses the default button, "make".
    ASSERT_TRUE(m_display->pressKeys(question, {QStringLiteral("Return")}).isEmpty());

    const WindowId window = mainWindowAlone();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(m_display->windowClass(window), m_entry.value(QStringLiteral("StartupWMClass")))
        << "the desktop would not tie the window to its menu entry";
    for (const char* table : {"Преподаватель", "Дисциплина", "Тарвело"})
        EXPECT_EQ(rowCount(database(), table), 0) << table;
    closeAndExpectZero(window);

    startFromTheMenu();
    closeAndExpectZero(mainWindowAlone());
    EXPECT_EQ(rowCount(database(), "Преподаватель"), 0);
}

TEST_F(MenuStartTest, QuittingAtTheQuestionMakesNoDatabaseAndEndsWithZero)
{
    startFromTheMenu();
    const WindowId question = m_display->waitForWindow(m_program.processId(), kWindowTimeoutMs);
    ASSERT_NE(question, 0u) << screenState();
    ASSERT_EQ(m_display->windowName(question), kTitle) << screenState();
    ASSERT_TRUE(m_display->pressKeys(question, {QStringLiteral("Escape")}).isEmpty());

    ASSERT_TRUE(m_program.waitForFinished(kWindowTimeoutMs)) << screenState();
    EXPECT_EQ(m_program.exitCode(), 0) << output();
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(database()));
}

} // namespace
