// Pictures of the two windows as the X server shows them, saved as PNG files: the main window on
// the demo database, and the disciplines window opened by a click on its menu item.

#include "ProgramFixture.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>

namespace {

constexpr int kMainClientWidth = 678;
constexpr int kMainClientHeight = 474;
constexpr int kDisciplinesWidth = 343;
constexpr int kDisciplinesHeight = 336;

// A window that was mapped but never painted is one flat colour; grids, buttons and
// anti-aliased text give many.
int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

using WindowPicturesTest = ProgramFixture;

TEST_F(WindowPicturesTest, MainWindowAndDisciplinesWindow)
{
    const QString folder = m_program->pictureFolder();
    QString error;

    const QString mainPath = folder + QStringLiteral("/main-window.png");
    const QImage main = m_display->capture(m_mainWindow, mainPath, &error);
    ASSERT_FALSE(main.isNull()) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(mainPath));
    EXPECT_EQ(main.width(), kMainClientWidth);
    // The client area lies under the menu bar, which the picture includes.
    ASSERT_GT(main.height(), kMainClientHeight);
    EXPECT_GT(colourCount(main), 16) << "the main window looks unpainted";

    // "Дисциплины" is the menu bar's first item, so it starts at the bar's left end.
    const int menuBarHeight = main.height() - kMainClientHeight;
    const QString clickError = m_display->click(m_mainWindow, 30, menuBarHeight / 2);
    ASSERT_TRUE(clickError.isEmpty()) << clickError.toStdString();
    const WindowId disciplines =
        m_display->waitForWindow(m_program->pid(), kWindowTimeoutMs, m_mainWindow);
    ASSERT_NE(disciplines, 0u) << "a click on the menu item showed no window\n" << screenState();
    EXPECT_EQ(m_display->windowName(disciplines).toStdString(), "Дисциплинs");

    const QString disciplinesPath = folder + QStringLiteral("/disciplines-window.png");
    const QImage picture = m_display->capture(disciplines, disciplinesPath, &error);
    ASSERT_FALSE(picture.isNull()) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(disciplinesPath));
    EXPECT_EQ(picture.width(), kDisciplinesWidth);
    EXPECT_EQ(picture.height(), kDisciplinesHeight);
    EXPECT_GT(colourCount(picture), 16) << "the disciplines window looks unpainted";

    // The disciplines window open beside it does not keep the program from ending.
    closeMainWindow();
}
