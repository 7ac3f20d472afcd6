// Copies made in the background while the main window works. The day's backup onto a disk that
// refuses it (no byte left, or read-only): the failure is shown in exactly one box, no half file
// is left, and the program works on, its saves reaching the database file. "Сохранить копию…"
// of a large file: its progress box abandons the copy on "Отмена".

#include "BackgroundCopy.h"
#include "CopyOfDatabase.h"
#include "CopyProgress.h"
#include "CopyWithProgress.h"
#include "DailyBackup.h"
#include "SmallFileSystem.h"
#include "StartupBackup.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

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

// A copy that takes a while shows its progress in a box over the windows; its "Отмена" abandons
// the copy: nothing under the chosen name, no temporary file beside it, and no error shown.
using CopyProgressTest = WindowsFixture;

TEST_F(CopyProgressTest, CancelInTheProgressBoxLeavesNoFile)
{
    db.exec(QStringLiteral("CREATE TABLE Вложения (Данные BLOB)"));
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < 256) INSERT INTO Вложения SELECT randomblob(1048576) FROM n"));
    start();
    const QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("копия.mdb"));
    bool cancelled = false;
    // The copy waits for the click, so that a fast disk cannot finish it before the box is up.
    std::atomic<bool> clicked = false;
    const BackgroundCopy::Work copy = CopyOfDatabase::prepare(*DataModule2->ADOConnection1, target);
    const auto copyAfterTheClick = [&clicked, copy](CopyProgress& progress) {
        QDeadlineTimer patience(10000);
        while (!clicked && !patience.hasExpired())
            QThread::msleep(5);
        copy(progress);
    };
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!box || cancelled)
            return;
        cancelled = true;
        QPushButton* cancel = box->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked = true;
    });
    look.start(50);
    EXPECT_THROW(CopyWithProgress::run(Form1, target, copyAfterTheClick), EAbort);
    EXPECT_TRUE(cancelled) << "no progress box was shown";
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(dialogs.boxes.empty());
}

} // namespace
