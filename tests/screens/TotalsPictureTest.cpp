// The real program's additions as a user meets them: today's backup made at start, and the
// totals window opened by a click on "Сводка" in the menu bar, its picture saved as a PNG file
// beside the other windows' pictures.

#include "ProgramFixture.h"

#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace {

// "Сводка" stands right after "Дисциплины", whose item ends about 83 pixels from the bar's left
// end in the program's font; this point lies inside "Сводка" with room on either side.
constexpr int kTotalsItemX = 112;
constexpr int kMenuBarMiddleY = 10;

} // namespace

using BackupAtStartTest = ProgramFixture;
using TotalsPictureTest = ProgramFixture;

TEST_F(BackupAtStartTest, TodaysBackupStandsBesideTheDatabase)
{
    const QFileInfo database(m_program->databasePath());
    const QString backup = database.absolutePath() + QStringLiteral("/backups/db-")
                           + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".mdb");
    // Made in the background once the window is shown; under its name only when whole.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(backup); }, 30000))
        << backup.toStdString();
    EXPECT_EQ(QFileInfo(backup).size(), database.size());
    closeMainWindow();
}

TEST_F(TotalsPictureTest, SummaryMenuItemOpensTheTotalsWindow)
{
    const QString clickError = m_display->click(m_mainWindow, kTotalsItemX, kMenuBarMiddleY);
    ASSERT_TRUE(clickError.isEmpty()) << clickError.toStdString();
    const WindowId totals =
        m_display->waitForWindow(m_program->pid(), kWindowTimeoutMs, m_mainWindow);
    ASSERT_NE(totals, 0u) << "a click on \"Сводка\" showed no window\n" << screenState();
    ASSERT_EQ(m_display->windowName(totals).toStdString(), "Сводка нагрузки") << screenState();

    QString error;
    const QString path = m_program->pictureFolder() + QStringLiteral("/totals-window.png");
    const QImage picture = m_display->capture(totals, path, &error);
    ASSERT_FALSE(picture.isNull()) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_GT(picture.width(), 400);

    closeMainWindow();
}
