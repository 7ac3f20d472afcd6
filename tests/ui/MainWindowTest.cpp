// The main window as a user drives it, on either engine: search, new rows from the Insert button
// and the grids' keys, deletes with confirmation and refused deletes, the disciplines window,
// closing without losing typed rows, and the titles of closed grids, also after a start on a
// database that cannot be reached.

#include "DatabaseSettings.h"
#include "EngineMessages.h"
#include "PostgresServer.h"
#include "WindowsFixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <tuple>

namespace {

// Four teachers (one with a load row) and a discipline, with the program started on them.
class MainWindowFixture : public WindowsFixture {
protected:
    explicit MainWindowFixture(EngineKind engine) : WindowsFixture(engine) {}

    // Runs after the constructors, so a derived fixture can set withNameless in its own
    // constructor and still have it obeyed here.
    void SetUp() override
    {
        physics = addDiscipline(QStringLiteral("Физика"), 72);
        ivanov = addTeacher(QStringLiteral("Иванов Иван"));
        // The small first letter lets the tests check that sorting and searching ignore case in
        // Cyrillic.
        ivanova = addTeacher(QStringLiteral("иванова Мария"));
        obrien = addTeacher(QStringLiteral("O'Brien \"Jim\""));
        // The name holds both SQL wildcards as ordinary characters.
        percent = addTeacher(QStringLiteral("Сто%процентов_"));
        if (withNameless)
            addTeacher(QVariant());
        // 30 of the 72 hours are conducted, which leaves 42.
        load = addLoad(ivanov, physics, 30);
        start();
    }
    // Makes Иванов, who has the load row, the current teacher.
    void selectIvanov() { ASSERT_TRUE(DataModule2->Prepod->locate(QStringLiteral("Код"), ivanov)); }
    // Adds a fifth teacher whose name is NULL.
    bool withNameless = false;
    qint64 physics = 0, ivanov = 0, ivanova = 0, obrien = 0, percent = 0, load = 0;
};

class MainWindowTest : public MainWindowFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    MainWindowTest() : MainWindowFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, MainWindowTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// What is the windows' own, or the database file's alone, runs once, on a database file.
class MainWindowFileTest : public MainWindowFixture {
protected:
    MainWindowFileTest() : MainWindowFixture(EngineKind::Sqlite) {}
};

TEST_P(MainWindowTest, StartsOnTheFirstTeacherAndThatTeachersLoad)
{
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Тарвело преподавателей"));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(DataModule2->Prepod->currentRow(), 0);
    // Names in Russian order: Cyrillic before Latin, and "Иванов Иван" before "иванова Мария".
    EXPECT_EQ(DataModule2->PrepodКод->value().toLongLong(), ivanov);
    // The grid shows what the list holds, with no extra line.
    EXPECT_EQ(Form1->DBGrid1->model()->rowCount(), DataModule2->Tarvelo->recordCount());
    EXPECT_TRUE(Form3->isHidden());
    // The windows have a fixed layout; these are positions and sizes in pixels, as x, y, width and
    // height.
    EXPECT_EQ(Form1->DBGrid1->geometry(), QRect(8, 274, 662, 197));
    EXPECT_EQ(Form1->DBGrid2->geometry(), QRect(8, 64, 338, 173));
    EXPECT_EQ(Form1->Edit1->geometry(), QRect(126, 5, 139, 21));
    EXPECT_EQ(Form1->Button1->text(), QStringLiteral("Поиск"));
    EXPECT_EQ(Form1->N1->iconText(), QStringLiteral("Дисциплины")); // as shown, "&" aside
}

// A search text and the names it should leave, in the order in which the grid shows them.
struct SearchCase {
    const char* name;
    const char* text;
    QStringList found;
};

class SearchTest : public MainWindowFixture,
                   public ::testing::WithParamInterface<std::tuple<EngineKind, SearchCase>> {
protected:
    // The nameless teacher is there for the empty search, which must not list a row without a
    // name. std::get can pick by type because the two types in the tuple differ.
    SearchTest() : MainWindowFixture(std::get<EngineKind>(GetParam())) { withNameless = true; }
    const SearchCase& searchCase() const { return std::get<SearchCase>(GetParam()); }
};

TEST_P(SearchTest, ListsTheTeachersWhoseNameContainsTheText)
{
    search(QString::fromUtf8(searchCase().text));
    EXPECT_EQ(teacherNames(), searchCase().found);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Two engines with eight texts give sixteen tests. In "Сто%нтов" the percent sign covers "%проце",
// and the trailing underscore of the name needs no match because the text may stand anywhere in
// it. In "Ив_нов" the underscore stands for "а".
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchTest,
    ::testing::Combine(
        ::testing::ValuesIn(kBothEngines),
        ::testing::Values(
            SearchCase{"EmptyListsEveryNamedTeacher",
                       "",
                       {"Иванов Иван", "иванова Мария", "Сто%процентов_", "O'Brien \"Jim\""}},
            SearchCase{"LowerCaseCyrillic", "иван", {"Иванов Иван", "иванова Мария"}},
            SearchCase{"UpperCaseCyrillic", "ИВАНОВА", {"иванова Мария"}},
            SearchCase{"Apostrophe", "O'B", {"O'Brien \"Jim\""}},
            SearchCase{"DoubleQuote", "\"Jim\"", {"O'Brien \"Jim\""}},
            SearchCase{"PercentIsAWildcard", "Сто%нтов", {"Сто%процентов_"}},
            SearchCase{"UnderscoreIsAWildcard", "Ив_нов", {"Иванов Иван", "иванова Мария"}},
            SearchCase{"NoMatch", "Щщщ", {}})),
    [](const auto& info) {
        // Test names have to be unique and made of letters, digits and underscores, so the case
        // has a name apart from its search text.
        return engineName(std::get<EngineKind>(info.param)) + "_"
               + std::get<SearchCase>(info.param).name;
    });

TEST_P(MainWindowTest, ASearchThatFindsNobodyEmptiesBothGridsAndDisablesTheLoadNavigator)
{
    search(QStringLiteral("Щщщ"));
    EXPECT_EQ(Form1->DBGrid2->model()->rowCount(), 0);
    EXPECT_EQ(Form1->DBGrid1->model()->rowCount(), 0);
    // Without a current teacher the load list is closed, not merely empty, and its navigator has
    // nothing to act on.
    EXPECT_FALSE(DataModule2->Tarvelo->active());
    for (TNavigateBtn b :
         {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast,
          TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbPost})
        EXPECT_FALSE(Form1->DBNavigator1->button(b)->isEnabled());
}

TEST_F(MainWindowFileTest, EnterInTheSearchBoxDoesNotSearch)
{
    Form1->Edit1->setFocus();
    QTest::keyClicks(Form1->Edit1, QStringLiteral("zzz"));
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    // No name contains "zzz", so a search would have left no rows; four rows show that none ran.
    EXPECT_EQ(Form1->DBGrid2->model()->rowCount(), 4);
}

TEST_P(MainWindowTest, ASearchSavesAPendingTeacherEditFirst)
{
    // O'Brien does not match "иван" until the new name is stored, so the search can list the row
    // just when the save comes before the query.
    ASSERT_TRUE(DataModule2->Prepod->locate(QStringLiteral("Код"), obrien));
    DataModule2->Prepod->edit();
    DataModule2->PrepodФИО->setValue(QStringLiteral("Иванченко"));
    search(QStringLiteral("иван"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Преподаватель WHERE ФИО='Иванченко'"))
                  .toLongLong(),
              1);
    EXPECT_EQ(teacherNames(), (QStringList{"Иванов Иван", "иванова Мария", "Иванченко"}));
    // The doubled apostrophe is SQL's way to write one inside a quoted text. The row was renamed,
    // not added beside the old one.
    EXPECT_EQ(count(QStringLiteral("Преподаватель WHERE ФИО LIKE 'O''Brien%'")), 0);
}

TEST_P(MainWindowTest, ASearchWhoseSaveFailsShowsItAndKeepsTheRowToCorrect)
{
    ASSERT_TRUE(DataModule2->Prepod->locate(QStringLiteral("Код"), obrien));
    DataModule2->Prepod->edit();
    DataModule2->PrepodФИО->setValue(QStringLiteral("Исправленный"));
    // Deleted past the program, through the test's own connection, so the program learns of it
    // when it saves.
    db.exec(QStringLiteral("DELETE FROM Преподаватель WHERE Код=?"),
            {obrien}); // the row in hand vanished
    search(QStringLiteral("Щщщ"));
    // The conflict box says why, and its default answer goes back to the row.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Choice);
    EXPECT_TRUE(
        dialogs.boxes[0].text.startsWith(QStringLiteral("Строку удалил другой пользователь")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(DataModule2->Prepod->state(), TDataSetState::dsEdit);
    // What was typed is still in the row, so the user can correct it or copy it elsewhere.
    EXPECT_EQ(DataModule2->PrepodФИО->asString(), QStringLiteral("Исправленный"));
    // The database has three teachers by now; the grid still shows four because its rows were not
    // read again.
    EXPECT_EQ(Form1->DBGrid2->model()->rowCount(), 4); // the search did not run
}

TEST_P(MainWindowTest, EachInsertClickStoresOneRowWithThisYearAndTheCurrentTeacher)
{
    selectIvanov();
    const int year = QDate::currentDate().year();
    // The second click shows that a stored row is not posted again: the table goes from one row to
    // two and then to three.
    for (int clicks = 1; clicks <= 2; ++clicks) {
        click(Form1->DBNavigator1, TNavigateBtn::nbInsert);
        EXPECT_EQ(count(QStringLiteral("Тарвело")), 1 + clicks);
        // Semester and discipline stay NULL until the user fills them in; the year and the teacher
        // are set by the program.
        EXPECT_EQ(db.scalar(QStringLiteral(
                                "SELECT count(*) FROM Тарвело WHERE Год=? AND Преподаватель=? AND "
                                "Семестр IS NULL AND Дисциплина IS NULL"),
                            {year, ivanov})
                      .toLongLong(),
                  clicks);
        // Nothing is left in hand after the click, unlike after the Insert key, which leaves the
        // row open.
        EXPECT_EQ(DataModule2->Tarvelo->state(), TDataSetState::dsBrowse);
        // The row stores the teacher's key; this field shows the name that belongs to it.
        EXPECT_EQ(DataModule2->TarveloPrepod->asString(), QStringLiteral("Иванов Иван"));
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(MainWindowTest, InsertPostsAChangedRowInHandAndDropsAnUntouchedOne)
{
    selectIvanov();
    // Set through the list and not posted, so the Insert button meets a row with an unsaved
    // change.
    DataModule2->Tarvelo->edit();
    DataModule2->TarveloProvedeno->setValue(44);
    click(Form1->DBNavigator1, TNavigateBtn::nbInsert);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код=?"), {load}).toLongLong(),
        44);
    // The changed row and the new one: the change was saved into its own row, not lost or stored
    // twice.
    EXPECT_EQ(count(QStringLiteral("Тарвело")), 2);

    DataModule2->Tarvelo->append(); // untouched
    click(Form1->DBNavigator1, TNavigateBtn::nbInsert);
    // Three and not four: the row that append() opened had nothing typed in it and was dropped,
    // and the click added its own.
    EXPECT_EQ(count(QStringLiteral("Тарвело")), 3);
}

TEST_P(MainWindowTest, DeletingAsksFirstAndCancelKeepsTheRow)
{
    selectIvanov();
    // Cancel comes first because it leaves the row for the second round, where OK deletes it.
    for (bool ok : {false, true}) {
        dialogs.clear();
        // The answer is queued before the click, since the box opens and is answered while the
        // click is being handled.
        dialogs.answerNext(ok);
        click(Form1->DBNavigator1, TNavigateBtn::nbDelete);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Confirm);
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Delete record?"));
        EXPECT_EQ(count(QStringLiteral("Тарвело")), ok ? 0 : 1);
    }
}

// The grids' own keys save and delete through the engine as the navigators do.
TEST_P(MainWindowTest, ANameTypedInTheTeacherGridIsSavedOnMovingDown)
{
    // A window that is not active has no focus widget, and the keys below are sent to the one that
    // has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->DBGrid2->setFocus();
    QTest::keyClick(Form1->DBGrid2, Qt::Key_F2);
    // Stops here if F2 opened no editor, because the keys that follow would go to the grid.
    ASSERT_NE(Form1->DBGrid2->cellEditor(), nullptr);
    // Puts the caret behind the name, so that the letter is added and does not replace the text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a")); // QTest types Latin only
    // Leaving the row is what saves it; no button is pressed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The text after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    // The name now ends in a Latin "a", added to the Cyrillic text.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT ФИО FROM Преподаватель WHERE Код=?"), {ivanov}).toString(),
        QStringLiteral("Иванов Иванa"));
    EXPECT_EQ(DataModule2->Prepod->state(), TDataSetState::dsBrowse);
}

TEST_P(MainWindowTest, ALoadRowStartedWithTheInsertKeyIsSavedOnLeavingIt)
{
    selectIvanov();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->DBGrid1->setFocus();
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Insert);
    // The key opens a new row and leaves it in hand; storing waits until the row is left.
    ASSERT_EQ(DataModule2->Tarvelo->state(), TDataSetState::dsInsert);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2031")); // the year column
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.texts().front().toStdString();
    EXPECT_EQ(DataModule2->Tarvelo->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(count(QStringLiteral("Тарвело")), 2);
    // The typed year, and the current teacher, who owns every new load row.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело WHERE Год=2031 AND "
                                       "Преподаватель=? AND Семестр IS NULL"),
                        {ivanov})
                  .toLongLong(),
              1);
}

TEST_P(MainWindowTest, CtrlDeleteInTheLoadGridDeletesTheRowOnceConfirmed)
{
    selectIvanov();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->DBGrid1->setFocus();
    // Queued first, as the box comes up inside the key click below.
    dialogs.answerNext(true);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Delete record?"));
    EXPECT_EQ(count(QStringLiteral("Тарвело")), 0);
    EXPECT_EQ(Form1->DBGrid1->model()->rowCount(), 0);
}

// A teacher or a discipline that a load row names stays, and the box names the load table.
TEST_P(MainWindowTest, DeletingARowThatALoadRowNamesIsRefusedWithAReason)
{
    Form1->N1->trigger(); // the disciplines window, whose navigator is clicked
    // Each case pairs a navigator with the list it works on, the key of a row that the load row
    // refers to, and the number of rows its table must still have afterwards: four teachers and
    // one discipline.
    const struct {
        const char* what;
        TDBNavigator* navigator;
        TDataSet* rows;
        const char* table;
        qint64 referenced;
        qint64 stored;
    } cases[] = {
        {"teacher", Form1->DBNavigator2, DataModule2->Prepod, "Преподаватель", ivanov, 4},
        {"discipline", Form3->DBNavigator2, DataModule2->Disciplina, "Дисциплина", physics, 1},
    };
    // The expected text comes from the function that builds the program's message, so a change of
    // its wording does not break the test.
    const QString reason =
        EngineMessages::referencedRowError({QStringLiteral("Тарвело")}, 0).message();
    for (const auto& test : cases) {
        dialogs.clear();
        ASSERT_TRUE(test.rows->locate(QStringLiteral("Код"), test.referenced)) << test.what;
        // No answer is queued: the default one confirms the question, so the delete is really
        // tried and the engine refuses it.
        click(test.navigator, TNavigateBtn::nbDelete);
        ASSERT_EQ(dialogs.boxes.size(), 2u) << test.what; // the question, then the refusal
        EXPECT_EQ(dialogs.boxes[1].kind, RecordingDialogs::Kind::Error) << test.what;
        EXPECT_TRUE(dialogs.boxes[1].text.contains(reason))
            << test.what << ": " << dialogs.boxes[1].text.toStdString();
        EXPECT_EQ(count(QString::fromUtf8(test.table)), test.stored) << test.what;
        // After the refusal the list still stands on the same row.
        EXPECT_EQ(test.rows->fieldByName(QStringLiteral("Код"))->value().toLongLong(),
                  test.referenced)
            << test.what;
    }
}

TEST_F(MainWindowFileTest, TheMenuShowsTheOneDisciplinesWindowAndClosingOnlyHidesIt)
{
    Form1->N1->trigger();
    EXPECT_TRUE(Form3->isVisible());
    // Kept to show below that opening the window again brings back the same object and not a new
    // one.
    TForm3* shown = Form3;
    Form3->close();
    EXPECT_TRUE(Form3->isHidden());
    Form1->N1->trigger();
    // Triggered a second time while the window is already shown, which must neither hide it nor
    // make another.
    Form1->N1->trigger();
    EXPECT_EQ(Form3, shown);
    EXPECT_TRUE(Form3->isVisible());
    EXPECT_TRUE(DataModule2->Disciplina->active());
    EXPECT_EQ(Form3->size(), QSize(343, 336));
    // The window can be closed but neither maximised nor minimised.
    EXPECT_TRUE(Form3->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Form3->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(Form3->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_P(MainWindowTest, ADisciplineAddedInItsWindowIsOfferedAtOnceWhileItsHoursWaitForTheNextTeacher)
{
    Form1->N1->trigger();
    // In this window Insert opens a row to fill in, and the Post button stores it; the load list's
    // Insert stores its row at once.
    click(Form3->DBNavigator2, TNavigateBtn::nbInsert);
    TDataSet* disciplines = DataModule2->Disciplina;
    disciplines->fieldByName(QStringLiteral("Дисциплина"))->setValue(QStringLiteral("Астрономия"));
    disciplines->fieldByName(QStringLiteral("Часы"))->setValue(36);
    click(Form3->DBNavigator2, TNavigateBtn::nbPost);
    const qint64 astronomy =
        db.scalar(QStringLiteral("SELECT Код FROM Дисциплина WHERE Дисциплина='Астрономия'"))
            .toLongLong();
    ASSERT_GT(astronomy, 0);
    // The lookup finds the new discipline without the list being closed and opened again.
    EXPECT_EQ(disciplines->lookup(QStringLiteral("Код"), astronomy, QStringLiteral("Дисциплина"))
                  .toString(),
              QStringLiteral("Астрономия"));

    // Physics' hours changed in the disciplines window show in the load list only after a re-query.
    ASSERT_TRUE(disciplines->locate(QStringLiteral("Код"), physics));
    disciplines->edit();
    disciplines->fieldByName(QStringLiteral("Часы"))->setValue(100);
    disciplines->post();
    // Going to another teacher and back makes the load list run its query again. Both stops are
    // asserted, since a cursor that did not move would leave the old rows in place.
    DataModule2->Prepod->last();
    ASSERT_EQ(DataModule2->PrepodКод->value().toLongLong(), obrien);
    DataModule2->Prepod->first();
    ASSERT_EQ(DataModule2->PrepodКод->value().toLongLong(), ivanov);
    EXPECT_EQ(DataModule2->TarveloTime->value().toLongLong(), 100);
    // 100 hours less the 30 conducted; before the change it was 72 less 30, which is 42.
    EXPECT_EQ(DataModule2->TarveloOstaloc->value().toLongLong(), 70);
}

TEST_P(MainWindowTest, ClosingSavesTheRowsInHandOfAllThreeLists)
{
    // Three lists get an unsaved change at once, and a single close has to store them together.
    // The changes are made through the lists, so no grid has to be left first.
    selectIvanov();
    DataModule2->Tarvelo->edit();
    DataModule2->TarveloProvedeno->setValue(55);
    DataModule2->Disciplina->edit();
    DataModule2->Disciplina->fieldByName(QStringLiteral("Часы"))->setValue(80);
    DataModule2->Prepod->edit();
    DataModule2->PrepodФИО->setValue(QStringLiteral("Иванов И. И."));
    // close() returns true when the window accepted it.
    EXPECT_TRUE(Form1->close());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код=?"), {load}).toLongLong(),
        55);
    // There is one discipline, so the statement needs no key.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Часы FROM Дисциплина")).toLongLong(), 80);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT ФИО FROM Преподаватель WHERE Код=?"), {ivanov}).toString(),
        QStringLiteral("Иванов И. И."));
}

// A save that cannot succeed on closing: the box names the reason and the row's window; going
// back (the default) keeps everything, closing without it is the user's explicit choice.
TEST_P(MainWindowTest, ClosingWithASaveThatFailsAsksWhetherToGoBackOrDropThatChange)
{
    selectIvanov();
    DataModule2->Tarvelo->edit();
    DataModule2->TarveloProvedeno->setValue(66);
    // A discipline that no longer exists: the save is refused. (A row another copy changed
    // meets the conflict box instead, see ConflictBoxTest.)
    DataModule2->TarveloДисциплина->setValue(physics + 1000);

    // Without a queued answer the default one goes back, and close() returns false because the
    // window refused.
    EXPECT_FALSE(Form1->close());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Question);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("«Тарвело преподавателей»")));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("которой не существует")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(Form1->isVisible());
    // Both the row in hand and its typed value survive the refused close, so the user can correct
    // the discipline and save.
    EXPECT_EQ(DataModule2->Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(DataModule2->TarveloProvedeno->value().toLongLong(), 66);

    dialogs.answerNext(false);
    EXPECT_TRUE(Form1->close());
    // The boxes were not cleared in between: the first is from the refused close, the second from
    // this one.
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    // The hours from SetUp: dropping the change drops the valid 66 along with the discipline that
    // does not exist.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код=?"), {load}).toLongLong(),
        30);
}

TEST_P(MainWindowTest, AnUnsavableRowInTheHiddenDisciplinesWindowIsNamedAndShown)
{
    ASSERT_TRUE(DataModule2->Disciplina->locate(QStringLiteral("Код"), physics));
    DataModule2->Disciplina->edit();
    // A name no engine takes: the save is refused.
    DataModule2->Disciplina->fieldByName(QStringLiteral("Дисциплина"))
        ->setValue(QStringLiteral("Физика") + QChar(0));
    // Makes sure that it is the close below that brings the window up.
    ASSERT_TRUE(Form3->isHidden());

    EXPECT_FALSE(Form1->close());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("«Дисциплинs»")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(Form3->isVisible());
    // The row stays in hand in the window now shown, ready to be corrected.
    EXPECT_EQ(DataModule2->Disciplina->state(), TDataSetState::dsEdit);
}

// Another program holds the file: typing into a teacher's name and leaving the row waits once
// and says so once.
TEST_F(MainWindowFileTest, ABusyFileCostsOneWaitAndOneBoxPerAction)
{
    Form1->DBGrid2->setFocus();
    // The test's own connection takes SQLite's exclusive lock on the file and holds it until the
    // COMMIT below.
    db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer timer;
    timer.start();
    // Typing changes the row in memory only, so it must not wait for the file.
    QTest::keyClicks(Form1->DBGrid2, QStringLiteral("X"));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(DataModule2->Tarvelo->active());

    // Timed afresh, so that the limit covers the save alone.
    timer.restart();
    // Moving down tries to save the row and waits for the lock. The limit leaves room for one
    // wait; the single box shows that the failure is told once.
    QTest::keyClick(Form1->DBGrid2, Qt::Key_Down);
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("занят")))
        << dialogs.boxes[0].text.toStdString();
    // The typed name is kept, to be saved once the file is free.
    EXPECT_EQ(DataModule2->Prepod->state(), TDataSetState::dsEdit);
    // Gives the file back before the program is closed.
    db.exec(QStringLiteral("COMMIT"));
}

// How the load list comes to be closed: a search that finds nobody, or a start on a database
// that cannot be reached (no db.mdb in the folder; a tarvelo.conf naming a database that the
// server does not have). Either way its columns keep their titles, as does the teacher grid's.
enum class Closing { SearchForNobody, UnreachableDatabase };

// Built straight on WindowsFixture, because each test chooses for itself on which folder the
// program starts.
class ClosedGridsTest : public WindowsFixture,
                        public ::testing::WithParamInterface<std::tuple<EngineKind, Closing>> {
protected:
    ClosedGridsTest() : WindowsFixture(std::get<EngineKind>(GetParam())) {}

    // A folder in which the program finds no database it can open; m_missing names what it
    // looks for there.
    QString unreachableFolder()
    {
        // On the file engine an empty folder is enough, since the database file is looked for by
        // this name.
        m_missing = m_unreachable.filePath(QStringLiteral("db.mdb"));
        if (std::get<EngineKind>(GetParam()) == EngineKind::Postgresql) {
            m_missing = QStringLiteral("no_such_database");
            QFile settings(m_unreachable.filePath(DatabaseSettings::fileName()));
            EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
            // The server itself is the running one and just the database name is wrong, so the
            // connection fails for want of the database. The quotes keep the connection string,
            // which may contain separators, together as one value.
            settings.write("[database]\npostgresql=\""
                           + PostgresServer::shared().conninfo(m_missing).toUtf8() + "\"\n");
        }
        return m_unreachable.path();
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir m_unreachable;
    QString m_missing;
};

// Reads the column titles through the model, as a view does, so they can be checked with no rows
// in the grid.
QStringList titles(const QAbstractItemModel* model)
{
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    return titles;
}

TEST_P(ClosedGridsTest, KeepTheirTitles)
{
    // One load row with its teacher and discipline exists, so the list is closed because of the
    // case under test and not for want of data.
    addLoad(addTeacher(QStringLiteral("Иванов Иван")), addDiscipline(QStringLiteral("Физика"), 72));
    if (std::get<Closing>(GetParam()) == Closing::SearchForNobody) {
        start();
        search(QStringLiteral("нет такого"));
        EXPECT_TRUE(dialogs.boxes.empty());
    } else {
        start(unreachableFolder());
        // The connection and the three queries each say what they did not find.
        EXPECT_EQ(dialogs.boxes.size(), 4u);
        // Each box has to name the file or the database that was looked for.
        for (const QString& text : dialogs.texts())
            EXPECT_TRUE(text.contains(m_missing)) << text.toStdString();
        EXPECT_FALSE(DataModule2->Prepod->active());
    }
    // The titles below prove something just when the list is really closed, so the test stops if
    // it is open.
    ASSERT_FALSE(DataModule2->Tarvelo->active());
    EXPECT_EQ(Form1->DBGrid1->model()->rowCount(), 0);
    // The seven titles come in column order. They have to be there without an open query to supply
    // them.
    EXPECT_EQ(titles(Form1->DBGrid1->model()),
              (QStringList{"Год", "Семестр", "Дисциплина", "Преподаватель", "Тарвело", "Проведено",
                           "Осталось часов"}));
    EXPECT_EQ(titles(Form1->DBGrid2->model()), QStringList{"Преподаватель"});
}

// Two engines with two ways of closing give four tests.
INSTANTIATE_TEST_SUITE_P(BothEngines, ClosedGridsTest,
                         ::testing::Combine(::testing::ValuesIn(kBothEngines),
                                            ::testing::Values(Closing::SearchForNobody,
                                                              Closing::UnreachableDatabase)),
                         [](const auto& info) {
                             return engineName(std::get<EngineKind>(info.param))
                                    + (std::get<Closing>(info.param) == Closing::SearchForNobody
                                           ? "_SearchForNobody"
                                           : "_UnreachableDatabase");
                         });

} // namespace
