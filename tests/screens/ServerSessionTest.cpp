// The real program on a department's server: a tarvelo.conf in its folder names a database on
// the test server, made with newdb --postgresql --demo. The main window opens on the demo's
// first teacher (the typed value lands in that teacher's first load row), a typed change
// reaches the server, and closing the window ends the program with code 0. The db.mdb in the
// same folder is left untouched: the settings file chooses the server, so the start makes no
// daily backup of the file either (no "backups" folder, no box before the main window).

#include "RunProgram.h"
#include "RunningProgram.h"
#include "TempServerDatabase.h"
#include "XvfbDisplay.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TEST(ServerSessionTest, TypedValueReachesTheServerAndClosingEndsTheProgram)
{
    if (const QString missing = XvfbDisplay::missingProgram(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString()
                     << " is not installed; this test starts the program under Xvfb";
    TempServerDatabase server(false);
    const ProgramRun newdb =
        runProgram({.program = QStringLiteral(TARVELO_BINARY_DIR "/tools/newdb/newdb"),
                    .arguments = {QStringLiteral("--postgresql"), server.conninfo(),
                                  QStringLiteral("--demo")}});
    ASSERT_TRUE(newdb.succeeded()) << newdb.report;

    const QVariant firstTeacher = server.scalar(
        "SELECT Код FROM Преподаватель ORDER BY ФИО COLLATE \"ru-x-icu\" NULLS FIRST, Код LIMIT 1");
    // The program's own load statement: the server lists the rows in the order the grid shows
    // them (the statement asks for none, so the server's plan decides).
    const std::vector<QVariantList> load = server.rows(
        QStringLiteral(
            "SELECT Тарвело.Код, Тарвело.Проведено, Дисциплина.Часы \r\nFROM Тарвело LEFT JOIN "
            "Дисциплина ON \r\nДисциплина.Код = Тарвело.Дисциплина \r\n"
            "WHERE Преподаватель=%1")
            .arg(firstTeacher.toLongLong()));
    ASSERT_GE(load.size(), 2u) << "the demo's first teacher has fewer than two load rows";
    ASSERT_NE(load.front()[1], QVariant(qint64(999)));
    const std::vector<QVariantList> before = server.rows("SELECT * FROM Тарвело ORDER BY Код");

    XvfbDisplay display;
    ASSERT_TRUE(display.startError().isEmpty()) << display.startError().toStdString();
    RunningProgram program(display);
    ASSERT_TRUE(program.prepareError().isEmpty()) << program.prepareError().toStdString();
    const QString folder = QFileInfo(program.databasePath()).path();
    {
        QFile settings(folder + QStringLiteral("/tarvelo.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[database]\npostgresql=\"" + server.conninfo().toUtf8() + "\"\n");
    }
    const QByteArray fileBefore = fileHash(program.databasePath());

    ASSERT_TRUE(program.start().isEmpty());
    const WindowId mainWindow = display.waitForWindow(program.pid(), 10000);
    ASSERT_NE(mainWindow, 0u) << "no main window\n"
                              << display.windowTree().toStdString()
                              << program.output().toStdString();
    ASSERT_EQ(display.windowName(mainWindow).toStdString(), "Тарвело преподавателей")
        << display.windowTree().toStdString() << program.output().toStdString();
    // No key before the program is done with its start.
    const QString started = display.settle(mainWindow, 30000);
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << program.output().toStdString();

    const QString keyError =
        display.pressKeys(mainWindow, {"Right", "Right", "Right", "Right", "Right", "F2", "ctrl+a",
                                       "9", "9", "9", "Down"});
    ASSERT_TRUE(keyError.isEmpty()) << keyError.toStdString();
    ASSERT_TRUE(display.requestClose(mainWindow).isEmpty());
    ASSERT_TRUE(program.waitForExit(10000)) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.output().toStdString();

    std::vector<QVariantList> expected = before;
    for (QVariantList& row : expected) {
        if (row[0] == load.front()[0])
            row[5] = qint64(999);
    }
    const std::vector<QVariantList> after = server.rows("SELECT * FROM Тарвело ORDER BY Код");
    ASSERT_EQ(after.size(), expected.size());
    for (size_t row = 0; row < after.size(); ++row)
        EXPECT_EQ(after[row], expected[row])
            << "load row Код=" << expected[row][0].toLongLong() << ": Проведено is "
            << after[row][5].toString().toStdString() << "\n"
            << program.output().toStdString();
    EXPECT_EQ(fileHash(program.databasePath()), fileBefore);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/backups")));
}

} // namespace
