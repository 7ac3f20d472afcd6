// The day's backup made in the background while the main window works, onto a disk that refuses
// it (no byte left, or read-only): the failure is shown in exactly one box, no half file is
// left, and the program works on, its saves reaching the database file.

#include "DailyBackup.h"
#include "SmallFileSystem.h"
#include "StartupBackup.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace {

struct RefusingDisk {
    const char* name;
    SmallFileSystem::State state;
    const char* reason;
};

const RefusingDisk kDisks[] = {
    {"Full", SmallFileSystem::State::full, "на диске не осталось места"},
    {"ReadOnly", SmallFileSystem::State::readOnly, "файловая система доступна только для чтения"},
};

class BackgroundBackupTest : public WindowsFixture,
                             public ::testing::WithParamInterface<RefusingDisk> {};

TEST_P(BackgroundBackupTest, ARefusedBackupIsShownOnceAndTheProgramWorksOn)
{
    const SmallFileSystem disk(GetParam().state);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    addTeacher(QStringLiteral("Иванов Иван"));
    // The backups' folder beside the database is the refusing disk.
    const DailyBackup backups(databaseFile());
    ASSERT_TRUE(QFile::link(disk.path(), backups.folder()));
    start();
    const QDate day{2026, 12, 15};
    {
        StartupBackup backup(databaseFile(), day);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !backup.running(); }, 60000));
    }

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes.front().kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.texts().front(),
              QStringLiteral("Резервная копия базы данных не сделана: Не удалось сохранить копию "
                             "базы данных в «%1»: %2.")
                  .arg(backups.fileFor(day), QString::fromUtf8(GetParam().reason)));
    EXPECT_EQ(disk.entries(), QStringList());

    // Typed into the teacher grid and saved with the keyboard, as a user works on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->DBGrid2->setFocus();
    click(Form1->DBNavigator2, TNavigateBtn::nbInsert);
    for (const QChar letter : QStringLiteral("Петров Пётр"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                            QString(letter), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Преподаватель WHERE ФИО = ?"),
                        {QStringLiteral("Петров Пётр")})
                  .toLongLong(),
              1);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(RefusingDisks, BackgroundBackupTest, ::testing::ValuesIn(kDisks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
