// Starting the program with its database file present, missing or unusable: in this process with
// the program's own classes, and as the real built program under X.

#include "StartUp.h"
#include "CurrentDir.h"
#include "StartFolder.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct StartCase {
    const char* what;
    DatabaseState state;
    std::size_t boxes; // the connection and each of the three queries show their failure
};

void PrintTo(const StartCase& param, std::ostream* out)
{
    *out << param.what;
}

// Drops kind and caption, because the real program's log is compared by text and, separately, by
// caption.
std::vector<QString> textsOf(const std::vector<RecordingDialogs::Box>& boxes)
{
    std::vector<QString> texts;
    for (const RecordingDialogs::Box& box : boxes)
        texts.push_back(box.text);
    return texts;
}

// Both suites below run on this table, so a changed count of boxes affects the in-process start
// and the real program alike. Four is one connection plus three queries; a sound database shows
// none.
const auto startCases = ::testing::Values(StartCase{"Missing", DatabaseState::Missing, 4},
                                          StartCase{"NotADatabase", DatabaseState::NotADatabase, 4},
                                          StartCase{"Folder", DatabaseState::Folder, 4},
                                          StartCase{"Unreadable", DatabaseState::Unreadable, 4},
                                          StartCase{"Valid", DatabaseState::Valid, 0});

const auto caseName = [](const auto& info) { return std::string(info.param.what); };

} // namespace

class InProcessStartTest : public ::testing::TestWithParam<StartCase> {};

// Makes the forms in a folder with the given database state, looks at them before the event loop,
// then runs the loop just long enough to see the main window and close it. A failed database must
// cost only boxes, not the start itself.
TEST_P(InProcessStartTest, BoxesThenTheMainWindowThenExitCodeZero)
{
    StartFolder folder(GetParam().state);
    // Root can read the "unreadable" file, so the expected four boxes would not come up; the case
    // is skipped instead of failing.
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    // startInProcess() looks for the database in the current folder, so this has to come first.
    CurrentDir current(folder.path());

    QString title;
    bool shownAtRun = false;
    int exitCode = -1;
    const std::vector<RecordingDialogs::Box> boxes = startInProcess([&](TApplication& app) {
        title = app.Title();
        EXPECT_EQ(app.MainForm(), Form1);
        // Nothing of the program is on screen before the loop runs.
        EXPECT_FALSE(Form1->isVisible());
        EXPECT_FALSE(Form3->isVisible());
        // The disciplines window belongs to the main window: its own window, no taskbar entry.
        EXPECT_EQ(Form3->parentWidget(), Form1);
        EXPECT_TRUE(Form3->isWindow());
        // The query is active only in the case without boxes, which shows that the forms are made
        // even when their data could not be opened.
        EXPECT_EQ(DataModule2->Prepod->active(), GetParam().boxes == 0);
        EXPECT_TRUE(Form1->windowIcon().availableSizes().contains(QSize(32, 32)));

        // A timer of zero fires only once Run() processes events, so the visibility it records is
        // that inside the loop. Closing the main window then lets Run() return.
        QTimer::singleShot(0, Form1, [&] {
            shownAtRun = Form1->isVisible();
            Form1->close();
        });
        // If closing the window did not end the loop, this timer would leave it after 20 seconds
        // with code 99, and the check for 0 would fail instead of the test hanging.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(20000);
        exitCode = app.Run();
    });

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(shownAtRun);
    // The count is asserted first, because the loop below would pass without checking anything if
    // no box had been recorded.
    ASSERT_EQ(boxes.size(), GetParam().boxes);
    const QString database = QFileInfo(folder.databasePath()).absoluteFilePath();
    for (const RecordingDialogs::Box& box : boxes) {
        EXPECT_EQ(box.kind, RecordingDialogs::Kind::Error);
        EXPECT_EQ(box.caption, title);
        // Each message names the file the program looked for.
        EXPECT_TRUE(box.text.contains(database)) << box.text.toStdString();
    }
    // The program never makes its database file.
    if (GetParam().state == DatabaseState::Missing) {
        EXPECT_FALSE(QFile::exists(folder.databasePath()));
    }
}

INSTANTIATE_TEST_SUITE_P(DatabaseStates, InProcessStartTest, startCases, caseName);

class RealProgramTest : public ::testing::TestWithParam<StartCase> {};

// The in-process start supplies the expected texts, so no message is written out here: the real
// program must show the same ones in the same order. Exact wording is thus not fixed by this test,
// only the agreement of the two.
TEST_P(RealProgramTest, ShowsTheSameBoxesCaptionedTarveloAndEndsWithZero)
{
    StartFolder folder(GetParam().state);
    if (!folder.unavailable().isEmpty())
        GTEST_SKIP() << folder.unavailable().toStdString();
    std::vector<QString> expected;
    {
        CurrentDir current(folder.path());
        // An empty check is enough, since the boxes come up while the forms are being made and the
        // loop need not run.
        expected = textsOf(startInProcess([](TApplication&) {}));
    }

    // The same folder serves both starts, because the messages contain the path of the database.
    const DisplayedRun run = runOnDisplay(builtProgram(), folder.path());
    ASSERT_TRUE(run.finished) << run.errorOutput.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_EQ(std::vector<QString>(run.texts.begin(), run.texts.end()), expected)
        << run.errorOutput.toStdString();
    // One "Tarvelo" for each expected box: four for a failed database, and an empty list for the
    // valid one.
    EXPECT_EQ(run.captions, QStringList(int(expected.size()), QStringLiteral("Tarvelo")));
}

INSTANTIATE_TEST_SUITE_P(DatabaseStates, RealProgramTest, startCases, caseName);

// The caption comes from the file name up to its first dot, with a capital first letter and the
// rest small: "ABC.DEF.EXE" gives "Abc", not "Abc.def".
TEST(RealProgram, BoxesAreCaptionedAfterTheExecutablesName)
{
    StartFolder folder(DatabaseState::Missing);
    const QString renamed = folder.path() + QStringLiteral("/ABC.DEF.EXE");
    ASSERT_TRUE(QFile::copy(builtProgram(), renamed));
    // The copy has to be executable, or it could not be started at all.
    QFile::setPermissions(renamed, QFile::permissions(builtProgram()));

    const DisplayedRun run = runOnDisplay(renamed, folder.path());
    ASSERT_TRUE(run.finished) << run.errorOutput.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    // The missing database is what makes boxes appear here: four of them, each with the new
    // caption.
    EXPECT_EQ(run.captions, QStringList(4, QStringLiteral("Abc"))) << run.errorOutput.toStdString();
}
