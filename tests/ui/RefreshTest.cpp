// "Обновить" (the main window's menu item, F5 in either window) reads the lists anew at once,
// before any feed could have shown the change, on a file and on a server; the database status
// says which database is open and whether others' changes show by themselves.

#include "WindowsFixture.h"

#include <QMenuBar>
#include <algorithm>

namespace {

class RefreshTest : public WindowsFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    RefreshTest() : WindowsFixture(GetParam()) {}

    bool onServer() const { return GetParam() == EngineKind::Postgresql; }
    // The whole text of the database status; the menu bar shows its start.
    QString statusText() const
    {
        const auto* status = Form1->findChild<QWidget*>(QStringLiteral("databaseStatus"));
        return status ? status->toolTip() : QStringLiteral("(no database status)");
    }
    std::vector<qint64> disciplineKeys() const
    {
        std::vector<qint64> keys;
        const TField* key = DataModule2->Disciplina->fieldByName(QStringLiteral("Код"));
        for (int row = 0; row < DataModule2->Disciplina->recordCount(); ++row)
            keys.push_back(DataModule2->Disciplina->valueAt(row, key).toLongLong());
        return keys;
    }
};

// The menu item reads the lists as F5 does.
TEST_P(RefreshTest, MenuItemReadsTheLists)
{
    start();
    addTeacher(QStringLiteral("Иванов Иван"));
    Form1->N7->trigger();
    EXPECT_EQ(teacherNames(), QStringList{QStringLiteral("Иванов Иван")});
}

// Neither key event runs the event loop, so only the key itself can have read the rows.
TEST_P(RefreshTest, F5InEitherWindowReadsTheListsAtOnce)
{
    const qint64 ivanov = addTeacher(QStringLiteral("Иванов Иван"));
    const qint64 algebra = addDiscipline(QStringLiteral("Алгебра"), 72);
    addLoad(ivanov, algebra, 10);
    start();
    ASSERT_EQ(teacherNames(), QStringList{QStringLiteral("Иванов Иван")});

    addTeacher(QStringLiteral("Абрамов Андрей"));
    const qint64 added = addLoad(ivanov, algebra, 20);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_F5);
    EXPECT_EQ(teacherNames(),
              (QStringList{QStringLiteral("Абрамов Андрей"), QStringLiteral("Иванов Иван")}));
    // The current teacher stays by key, with his rows.
    EXPECT_EQ(DataModule2->PrepodКод->value().toLongLong(), ivanov);
    EXPECT_EQ(Form1->DBGrid1->model()->rowCount(), 2);
    std::vector<qint64> loads;
    for (int row = 0; row < DataModule2->Tarvelo->recordCount(); ++row)
        loads.push_back(DataModule2->Tarvelo->valueAt(row, DataModule2->TarveloКод).toLongLong());
    EXPECT_NE(std::find(loads.begin(), loads.end(), added), loads.end());

    Form1->N1->trigger();
    QApplication::setActiveWindow(Form3);
    const qint64 physics = addDiscipline(QStringLiteral("Физика"), 36);
    QTest::keyClick(Form3->DBGrid2, Qt::Key_F5);
    EXPECT_EQ(disciplineKeys(), (std::vector<qint64>{algebra, physics}));
    EXPECT_EQ(Form3->DBGrid2->model()->rowCount(), 2);
    EXPECT_TRUE(dialogs.texts().empty());
}

TEST_P(RefreshTest, StatusNamesTheDatabaseAndTheFeed)
{
    start();
    const QString text = statusText();
    if (onServer())
        EXPECT_TRUE(text.startsWith(QStringLiteral("сервер "))) << text.toStdString();
    else
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("файл в папке ") + QDir(db.folder()).absolutePath()))
            << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" · изменения других копий видны сразу")))
        << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RefreshTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

class ServerWithoutTriggersWindowTest : public WindowsFixture {
protected:
    ServerWithoutTriggersWindowTest() : WindowsFixture(EngineKind::Postgresql) {}
};

TEST_F(ServerWithoutTriggersWindowTest, SaysRefreshOnlyAndF5StillReads)
{
    for (const char* table : {"Преподаватель", "Дисциплина", "Тарвело"})
        db.exec(QStringLiteral("DROP TRIGGER announce_changed_row ON %1")
                    .arg(QString::fromUtf8(table)));
    start();
    const auto* status = Form1->findChild<QWidget*>(QStringLiteral("databaseStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->toolTip().endsWith(
        QStringLiteral(" · изменения других копий видны после «Обновить» (F5)")))
        << status->toolTip().toStdString();
    addTeacher(QStringLiteral("Иванов Иван"));
    QTest::keyClick(Form1->DBGrid2, Qt::Key_F5);
    EXPECT_EQ(teacherNames(), QStringList{QStringLiteral("Иванов Иван")});
}

} // namespace
