// The load rows follow the current teacher: which teacher operations re-query them, what the
// load statement reads afterwards, and what becomes of a load row in hand when they do.

#include "DataModuleFixture.h"
#include "EngineError.h"

#include <functional>

namespace {

// These tests move, edit, insert and delete in the teachers dataset and then look at what the
// data-change rule did to the load dataset: its SQL lines, the keys it lists, its state and the
// message boxes shown. The fixture seeds the rows first and builds the module afterwards, so each
// test starts from a module that has already run its first query. The three lines below are the
// constant part of the load statement; a teacher with a key adds a fourth, the WHERE line at index
// 3. Without such a teacher the three stand alone and the dataset is closed.
const QStringList kFixedLines = {QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы "),
                                 QStringLiteral("FROM Тарвело LEFT JOIN Дисциплина ON "),
                                 QStringLiteral("Дисциплина.Код = Тарвело.Дисциплина ")};

class RequeryTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        const qint64 hist = addDiscipline(QStringLiteral("История"), 72);
        // The key 12 is given explicitly so that the startup test can spell out the WHERE line
        // literally; the other tests use the keys returned here.
        ivanov = addTeacher(QStringLiteral("Иванов Иван Иванович"), 12);
        petrov = addTeacher(QStringLiteral("Петров Пётр Петрович"));
        // This teacher gets no load rows: moving here must give an open but empty list, and
        // deleting this teacher is not refused for rows that refer to it.
        sidorov = addTeacher(QStringLiteral("Сидоров Сидор Сидорович"));
        ivanovLoad = addLoad(ivanov, hist, 30);
        petrovLoad = addLoad(petrov, hist);
        // Must stay last: the module reads teachers and load rows while it is being made, and the
        // startup test expects to find them listed.
        makeModule();
    }

    // Counts the runs of the re-query rule from now on, still running it.
    void countRuns()
    {
        TDataSource* source = module->Prepod_DS;
        // The handler is copied before it is replaced and the wrapper holds that copy, so the
        // wrapper calls the original rule and not itself. A second call in one test would wrap the
        // wrapper and count each run twice.
        auto rule = source->OnDataChange;
        source->OnDataChange = [this, rule](TDataSource* sender, TField* field) {
            ++runs;
            fields.push_back(field);
            rule(sender, field);
        };
    }

    qint64 ivanov = 0, petrov = 0, sidorov = 0, ivanovLoad = 0, petrovLoad = 0;
    int runs = 0;
    std::vector<TField*> fields;
};

TEST_F(RequeryTest, StartupListsTheFirstTeachersRowsWithTheFourLineStatement)
{
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(module->Prepod->currentRow(), 0);
    EXPECT_EQ(module->PrepodКод->value().toLongLong(), 12);
    EXPECT_EQ(module->Tarvelo->SQL.lines(),
              kFixedLines + QStringList{QStringLiteral("WHERE Преподаватель=12")});
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{ivanovLoad});
    // Each line ends with CRLF, the last one included: four lines give 4 breaks, where breaks
    // placed merely between the lines would give 3.
    EXPECT_EQ(module->Tarvelo->SQL.text().count(QStringLiteral("\r\n")), 4);
}

// One row of the table below. An empty arrange means that the operation starts from the module's
// startup state, on the first teacher with the dataset open.
struct NotificationCase {
    const char* name;
    std::function<void(TDataModule2&)> arrange; // not counted
    std::function<void(TDataModule2&)> act; // counted
    int runs;
};

class NotificationTest : public RequeryTest,
                         public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(NotificationTest, RunsTheRuleAsOftenAsTheOperationNotifies)
{
    NotificationCase c = GetParam();
    if (c.arrange)
        c.arrange(*module);
    // Counting begins after arrange, so the notifications of the preparing moves and edits stay
    // out of the expected number.
    countRuns();
    c.act(*module);
    EXPECT_EQ(runs, c.runs);
}

TDataSet& prepod(TDataModule2& m)
{
    return *m.Prepod;
}

// The moves near either end depend on whether the dataset already knows that it is there. After
// last() or first() a further step outwards notifies nobody, while a row reached by stepping still
// costs one notification to learn that nothing lies beyond. Delete runs on the last teacher
// because that one has no load rows.
INSTANTIATE_TEST_SUITE_P(
    TeacherOperations, NotificationTest,
    ::testing::Values(
        NotificationCase{"Open", [](TDataModule2& m) { prepod(m).close(); },
                         [](TDataModule2& m) { prepod(m).open(); }, 1},
        NotificationCase{"Close", nullptr, [](TDataModule2& m) { prepod(m).close(); }, 0},
        NotificationCase{"Next", nullptr, [](TDataModule2& m) { prepod(m).next(); }, 1},
        NotificationCase{"Prior", [](TDataModule2& m) { prepod(m).last(); },
                         [](TDataModule2& m) { prepod(m).prior(); }, 1},
        NotificationCase{"FirstOnTheFirstRow", nullptr, [](TDataModule2& m) { prepod(m).first(); },
                         1},
        NotificationCase{"LastOnTheLastRow", [](TDataModule2& m) { prepod(m).last(); },
                         [](TDataModule2& m) { prepod(m).last(); }, 1},
        NotificationCase{"NextAfterLastKnowsItsEnd", [](TDataModule2& m) { prepod(m).last(); },
                         [](TDataModule2& m) { prepod(m).next(); }, 0},
        NotificationCase{"NextPastTheEndLearntOnce",
                         [](TDataModule2& m) {
                             // With three teachers, two steps from row 0 reach row 2, the last
                             // one, without the dataset having tried to go past it.
                             prepod(m).next();
                             prepod(m).next();
                         },
                         [](TDataModule2& m) {
                             // The first call finds the end and notifies once; the second already
                             // knows it and is silent, so two calls make 1 run.
                             prepod(m).next();
                             prepod(m).next();
                         },
                         1},
        NotificationCase{"PriorAfterFirstKnowsItsStart", [](TDataModule2& m) { prepod(m).first(); },
                         [](TDataModule2& m) { prepod(m).prior(); }, 0},
        NotificationCase{"PriorFromFirstRowReachedByMoving",
                         [](TDataModule2& m) {
                             // Stepping away and back lands on row 0 by movement, so the start is
                             // not yet known as it would be after first().
                             prepod(m).next();
                             prepod(m).prior();
                         },
                         [](TDataModule2& m) {
                             prepod(m).prior();
                             prepod(m).prior();
                         },
                         1},
        NotificationCase{"Edit", nullptr, [](TDataModule2& m) { prepod(m).edit(); }, 1},
        NotificationCase{"FieldWrite", [](TDataModule2& m) { prepod(m).edit(); },
                         [](TDataModule2& m) { m.PrepodФИО->setValue(QStringLiteral("Иванова")); },
                         1},
        NotificationCase{"Insert", nullptr, [](TDataModule2& m) { prepod(m).insert(); }, 1},
        NotificationCase{"Post",
                         [](TDataModule2& m) {
                             prepod(m).edit();
                             m.PrepodФИО->setValue(QStringLiteral("Иванова"));
                         },
                         [](TDataModule2& m) { prepod(m).post(); }, 1},
        NotificationCase{"Cancel", [](TDataModule2& m) { prepod(m).edit(); },
                         [](TDataModule2& m) { prepod(m).cancel(); }, 1},
        NotificationCase{"Delete", [](TDataModule2& m) { prepod(m).last(); },
                         [](TDataModule2& m) { prepod(m).Delete(); }, 1}),
    [](const ::testing::TestParamInfo<NotificationCase>& info) {
        // GoogleTest accepts letters and digits in these names and needs them unique within the
        // suite, so a new case must have its own name without spaces.
        return std::string(info.param.name);
    });

TEST_F(RequeryTest, AFieldWriteHandsTheFieldToTheRule)
{
    module->Prepod->edit();
    // Installed after edit(), which notifies too; otherwise the write would not be the single
    // entry in fields.
    countRuns();
    module->PrepodФИО->setValue(QStringLiteral("Иванова"));
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], module->PrepodФИО);
}

TEST_F(RequeryTest, MovingToAnotherTeacherListsThatTeachersRows)
{
    module->Prepod->next();
    EXPECT_EQ(module->Tarvelo->SQL[3], QStringLiteral("WHERE Преподаватель=%1").arg(petrov));
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{petrovLoad});
    // The third teacher has no load rows. The list must be open and empty here, unlike the closed
    // list of a teacher without a key.
    module->Prepod->next();
    EXPECT_TRUE(module->Tarvelo->active());
    EXPECT_TRUE(module->Tarvelo->isEmpty());
}

TEST_F(RequeryTest, EditingTheTeacherKeepsTheSameRowsAndTheEditOpen)
{
    module->Prepod->edit();
    // edit() runs the rule, so the load rows are queried again in the middle of the teacher's
    // edit; that must neither change the list nor end the edit.
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{ivanovLoad});
    EXPECT_EQ(module->Prepod->state(), TDataSetState::dsEdit);
}

TEST_F(RequeryTest, ANewTeacherClosesTheLoadRowsUntilPostedThenOpensOnItsKey)
{
    module->Prepod->insert();
    // The new teacher has no key yet, so there is nothing to put in a WHERE line and the rows stay
    // closed until the post supplies one.
    EXPECT_FALSE(module->Tarvelo->active());
    EXPECT_EQ(module->Tarvelo->SQL.lines(), kFixedLines);
    module->PrepodФИО->setValue(QStringLiteral("Алексеев Алексей"));
    module->Prepod->post();
    const qint64 key = module->PrepodКод->value().toLongLong();
    // Reads the key straight from the database, to prove that the field shows the stored key after
    // the post.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Код FROM Преподаватель WHERE ФИО='Алексеев Алексей'"))
            .toLongLong(),
        key);
    EXPECT_TRUE(module->Tarvelo->active());
    EXPECT_TRUE(module->Tarvelo->isEmpty());
    EXPECT_EQ(module->Tarvelo->SQL[3], QStringLiteral("WHERE Преподаватель=%1").arg(key));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(RequeryTest, ACancelledNewTeacherFollowsTheTeacherCurrentAfterwards)
{
    // Starts from the second teacher so that a cancel which fell back to the first row would be
    // noticed.
    module->Prepod->next();
    module->Prepod->insert();
    module->Prepod->cancel();
    EXPECT_EQ(module->PrepodКод->value().toLongLong(), petrov);
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{petrovLoad});
}

TEST_F(RequeryTest, AnUntouchedNewLoadRowDisappearsWhenTheTeacherChanges)
{
    module->Tarvelo->append();
    module->Prepod->next();
    module->Prepod->prior();
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{ivanovLoad});
    // Still the two rows seeded in SetUp: the appended row was dropped, not saved empty.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело")).toLongLong(), 2);
}

TEST_F(RequeryTest, AChangedLoadRowIsSavedWhenAnotherTeacherBecomesCurrent)
{
    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(40);
    // The move first saves the pending load row and then lists the next teacher's rows; in the
    // other order the typed 40 would be lost.
    module->Prepod->next();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код=?"), {ivanovLoad})
                  .toLongLong(),
              40);
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{petrovLoad});
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The teacher does not change while the load row in hand cannot be saved: nothing typed is lost.
TEST_F(RequeryTest, ALoadRowThatCannotBeSavedStopsTheMoveAndStaysInHand)
{
    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(40);
    db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Код=?"),
            {ivanovLoad}); // another copy deleted it
    // The save fails because its row is gone, and the error leaves through next() before the
    // teacher changes.
    EXPECT_THROW(module->Prepod->next(), EEngineError);
    EXPECT_TRUE(dialogs.boxes.empty()); // shown once, by the control that moved
    EXPECT_EQ(module->PrepodКод->value().toLongLong(), ivanov);
    EXPECT_EQ(module->Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(module->TarveloProvedeno->value().toLongLong(), 40);
}

TEST_F(RequeryTest, AFailingRequeryIsShownAndLeavesTheLoadRowsClosed)
{
    db.exec(QStringLiteral("ALTER TABLE Тарвело RENAME TO Старое"));
    // Unlike a failed save, a failed re-query does not throw out of the move: the error goes to a
    // message box and the load rows are left closed.
    module->Prepod->next();
    EXPECT_FALSE(module->Tarvelo->active());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("Тарвело")))
        << dialogs.boxes[0].text.toStdString();
}

TEST_F(RequeryTest, EveryNewLoadRowBelongsToTheCurrentTeacherWithoutCountingAsAChange)
{
    module->Prepod->next();
    for (auto start : {&TDataSet::insert, &TDataSet::append}) {
        (module->Tarvelo->*start)();
        EXPECT_EQ(module->TarveloПреподаватель->value().toLongLong(), petrov);
        // The preset teacher must not mark the row as modified, or checkBrowseMode() below would
        // save an otherwise empty row instead of dropping it.
        EXPECT_FALSE(module->Tarvelo->modified());
        module->Tarvelo->checkBrowseMode(); // untouched: dropped
        EXPECT_EQ(module->Tarvelo->state(), TDataSetState::dsBrowse);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело")).toLongLong(), 2);

    module->Tarvelo->append();
    // One typed value makes the row worth saving, and the teacher preset at its start is stored
    // along with it.
    module->TarveloСеместр->setValue(2);
    module->Tarvelo->post();
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT Преподаватель FROM Тарвело WHERE Семестр=2")).toLongLong(),
        petrov);
}

TEST_F(RequeryTest, LoadRowsWithoutADisciplineStayListed)
{
    const qint64 none = addLoad(ivanov, QVariant());
    const qint64 dangling = addLoad(ivanov, 999); // a key that matches no discipline
    // Both rows were added after the module had read its list, so leaving the teacher and
    // returning is what brings them in.
    module->Prepod->next();
    module->Prepod->prior();
    const std::vector<qint64> keys = listedLoadKeys();
    // The seeded row plus the two added here. An inner join would list 1, as neither added row
    // matches a discipline.
    EXPECT_EQ(keys.size(), 3u);
    for (qint64 key : {none, dangling})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
    // The dangling row was added last and is expected last in the list; the final check relies on
    // this by reading the 5 back under its key.
    module->Tarvelo->last();
    EXPECT_TRUE(module->TarveloDisciolina->isNull());
    EXPECT_TRUE(module->TarveloTime->isNull());
    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(5);
    module->Tarvelo->post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код=?"), {dangling})
                  .toLongLong(),
              5);
}

TEST_F(RequeryTest, AnotherCopysSaveWinsAndTheOlderSnapshotStaysInEdit)
{
    TDataModule2 other;
    other.readStoredForm();
    // Starts the second module by hand, so that it holds its own snapshot of the same load row
    // before either side saves.
    for (TComponent* component : other.components())
        component->loaded();
    other.Tarvelo->edit();
    other.TarveloProvedeno->setValue(50);
    other.Tarvelo->post();

    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(60);
    // The stored value is now 50, no longer what this module read, so saving 60 is refused. The
    // row stays in edit with 60 and the database keeps 50.
    EXPECT_THROW(module->Tarvelo->post(), EEngineError);
    EXPECT_EQ(module->Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(module->TarveloProvedeno->value().toLongLong(), 60);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код=?"), {ivanovLoad})
                  .toLongLong(),
              50);
}

// Seeds nothing, so the module starts without a current teacher.
class EmptyTeachersTest : public DataModuleFixture {
protected:
    void SetUp() override { makeModule(); }
};

TEST_F(EmptyTeachersTest, LeavesTheLoadRowsClosedWithTheThreeFixedLinesUntilATeacherIsPosted)
{
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(module->Tarvelo->active());
    EXPECT_EQ(module->Tarvelo->SQL.lines(), kFixedLines);
    module->Prepod->append();
    module->PrepodФИО->setValue(QStringLiteral("Первый Преподаватель"));
    // The first post gives the teacher a key, and that alone opens the load rows, empty as no load
    // was added.
    module->Prepod->post();
    EXPECT_TRUE(module->Tarvelo->active());
    EXPECT_TRUE(module->Tarvelo->isEmpty());
}

} // namespace
