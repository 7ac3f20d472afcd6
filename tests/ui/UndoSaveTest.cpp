// Undoing saves by Ctrl+Z in a grid and by the main window's "Отменить": a renamed teacher and a
// new load row put back, saves undone one after another, never over another copy's change, and
// Ctrl+Z in an open cell editor left to the editor. On both engines, and on a file of the bare
// tables.

#include "EngineMessages.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Two teachers, the first with a load row, and the program started on them.
class UndoSaveTest : public WindowsFixture, public ::testing::WithParamInterface<DatabaseSetup> {
protected:
    UndoSaveTest() : WindowsFixture(GetParam()) {}

    void SetUp() override
    {
        const qint64 physics = db.insert(
            QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES('Физика', 72)"));
        antonov =
            db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Антонов Пётр')"));
        db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES('Борисов Иван')"));
        db.insert(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель) "
                                 "VALUES(2025, 1, ?, ?)"),
                  {physics, antonov});
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }

    QString storedName() const
    {
        return db.scalar(QStringLiteral("SELECT ФИО FROM Преподаватель WHERE Код=?"), {antonov})
            .toString();
    }
    qint64 loadRows() const
    {
        return db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело")).toLongLong();
    }

    // Types `text` at the end of the first teacher's name and saves it by moving down.
    void renameFirstTeacher(const QString& text)
    {
        Form1->DBGrid2->setFocus();
        DataModule2->Prepod->first();
        QTest::keyClick(Form1->DBGrid2, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
        ASSERT_TRUE(storedName().endsWith(text)) << storedName().toStdString();
    }
    // Starts a load row of the first teacher with the Insert key, types its year and saves it.
    void addLoadRow()
    {
        DataModule2->Prepod->first();
        Form1->DBGrid1->setFocus();
        QTest::keyClick(Form1->DBGrid1, Qt::Key_Insert);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2031"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
        ASSERT_EQ(loadRows(), 2);
    }
    static void ctrlZ(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier); }
    QString shownName() const { return Form1->DBGrid2->model()->index(0, 0).data().toString(); }

    qint64 antonov = 0;

private:
};

INSTANTIATE_TEST_SUITE_P(Setups, UndoSaveTest, ::testing::ValuesIn(kDatabaseSetups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UndoSaveTest, CtrlZPutsBackARenamedTeacher)
{
    EXPECT_FALSE(Form1->N6->isEnabled()); // nothing saved yet
    renameFirstTeacher(QStringLiteral("x"));
    EXPECT_TRUE(Form1->N6->isEnabled());
    ctrlZ(Form1->DBGrid2);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    EXPECT_EQ(storedName(), QStringLiteral("Антонов Пётр"));
    EXPECT_EQ(shownName(), QStringLiteral("Антонов Пётр"));
    EXPECT_EQ(DataModule2->Prepod->state(), TDataSetState::dsBrowse);
    EXPECT_FALSE(Form1->N6->isEnabled());
}

TEST_P(UndoSaveTest, CtrlZRemovesANewLoadRowFromTheDatabase)
{
    addLoadRow();
    ctrlZ(Form1->DBGrid1);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    EXPECT_EQ(loadRows(), 1);
    EXPECT_EQ(Form1->DBGrid1->model()->rowCount(), 1);
}

// Each Ctrl+Z goes one save further back; the undos themselves are not saves to undo, so a
// third Ctrl+Z finds nothing and changes nothing.
TEST_P(UndoSaveTest, EachCtrlZGoesOneSaveFurtherBack)
{
    renameFirstTeacher(QStringLiteral("a"));
    renameFirstTeacher(QStringLiteral("b"));
    ctrlZ(Form1->DBGrid2);
    EXPECT_EQ(storedName(), QStringLiteral("Антонов Пётрa"));
    ctrlZ(Form1->DBGrid2);
    EXPECT_EQ(storedName(), QStringLiteral("Антонов Пётр"));
    ctrlZ(Form1->DBGrid2);
    EXPECT_EQ(storedName(), QStringLiteral("Антонов Пётр"));
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    EXPECT_EQ(dialogs.beeps, 0);
}

// The menu item undoes the window's last save, whichever of its grids made it.
TEST_P(UndoSaveTest, TheMenuItemUndoesTheWindowsSavesNewestFirst)
{
    addLoadRow();
    renameFirstTeacher(QStringLiteral("x"));
    Form1->N6->trigger();
    EXPECT_EQ(storedName(), QStringLiteral("Антонов Пётр"));
    EXPECT_EQ(loadRows(), 2);
    Form1->N6->trigger();
    EXPECT_EQ(loadRows(), 1);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    EXPECT_FALSE(Form1->N6->isEnabled());
}

// Another copy renamed the teacher after this copy's save: the undo must not overwrite it.
TEST_P(UndoSaveTest, AnUndoOverAnotherCopysChangeIsRefusedAndKeepsIt)
{
    renameFirstTeacher(QStringLiteral("x"));
    db.exec(QStringLiteral("UPDATE Преподаватель SET ФИО=? WHERE Код=?"),
            {QStringLiteral("Другой"), antonov});
    ctrlZ(Form1->DBGrid2);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, EngineMessages::conflictError().message() + QLatin1Char('.'));
    EXPECT_EQ(storedName(), QStringLiteral("Другой"));
    EXPECT_EQ(DataModule2->Prepod->state(), TDataSetState::dsBrowse);
    // The save that cannot be undone is gone; nothing is left to try again.
    EXPECT_FALSE(Form1->N6->isEnabled());
}

// Here this copy has read the other copy's name again (a search re-reads the teachers), so the
// stored row matches what is held: only the check against the saved values stops the undo.
TEST_P(UndoSaveTest, AnUndoOfARowReadAgainWithAnotherCopysChangeIsRefused)
{
    renameFirstTeacher(QStringLiteral("x"));
    db.exec(QStringLiteral("UPDATE Преподаватель SET ФИО=? WHERE Код=?"),
            {QStringLiteral("Другой"), antonov});
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    Form1->N6->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Строка изменена после сохранения: отменить это сохранение нельзя."));
    EXPECT_EQ(storedName(), QStringLiteral("Другой"));
}

// A row with typed but unsaved changes is neither saved nor dropped by Ctrl+Z.
TEST_P(UndoSaveTest, CtrlZWithAChangedRowInHandKeepsItsValues)
{
    renameFirstTeacher(QStringLiteral("x"));
    DataModule2->Prepod->first();
    QTest::keyClick(Form1->DBGrid2, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("y"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the text into the row
    ctrlZ(Form1->DBGrid2);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(DataModule2->Prepod->state(), TDataSetState::dsEdit);
    EXPECT_TRUE(DataModule2->PrepodФИО->asString().endsWith(QStringLiteral("y")));
    EXPECT_EQ(storedName(), QStringLiteral("Антонов Пётрx"));
    EXPECT_TRUE(Form1->N6->isEnabled());
}

TEST_P(UndoSaveTest, CtrlZInTheDisciplinesWindowPutsBackItsHours)
{
    Form1->N1->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form3));
    Form3->DBGrid2->setFocus();
    Form3->DBGrid2->setCurrentColumn(1);
    QTest::keyClick(Form3->DBGrid2, Qt::Key_F2);
    QWidget* editor = Form3->DBGrid2->cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("0"));
    QTest::keyClick(editor, Qt::Key_Up); // saves the row
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    const QString hours = QStringLiteral("SELECT Часы FROM Дисциплина");
    ASSERT_EQ(db.scalar(hours).toLongLong(), 720);
    ctrlZ(Form3->DBGrid2);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    EXPECT_EQ(db.scalar(hours).toLongLong(), 72);
}

TEST_P(UndoSaveTest, CtrlZInAnOpenCellEditorUndoesTypingNotTheSave)
{
    renameFirstTeacher(QStringLiteral("x"));
    DataModule2->Prepod->first();
    QTest::keyClick(Form1->DBGrid2, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("y"));
    ctrlZ(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("Антонов Пётрx"));
    EXPECT_EQ(storedName(), QStringLiteral("Антонов Пётрx"));
    EXPECT_TRUE(Form1->N6->isEnabled());
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
}

// A confirmed delete is final: Ctrl+Z after it does not bring the row back.
TEST_P(UndoSaveTest, ADeletedRowStaysDeleted)
{
    addLoadRow();
    DataModule2->Tarvelo->first(); // the new row, started above the stored one
    ASSERT_EQ(DataModule2->TarveloГод->asInteger(), 2031);
    dialogs.answerNext(true);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(loadRows(), 1);
    ctrlZ(Form1->DBGrid1);
    EXPECT_EQ(loadRows(), 1);
    EXPECT_EQ(dialogs.boxes.size(), 1u); // the confirmation alone
}

} // namespace
