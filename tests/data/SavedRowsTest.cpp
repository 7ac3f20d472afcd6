// Every save tells the truth, on our own schema and on a file with the bare tables alone (no
// declared references, no indexes): a saved load row shows what is stored, hours typed into it
// reach its discipline or are refused aloud, referenced rows are not deleted, and a row that
// cannot be saved keeps the current teacher from changing.

#include "DataModuleFixture.h"
#include "EngineMessages.h"

#include <QElapsedTimer>

namespace {

using Schema = TempDatabase::Schema;

const QString kConflict = EngineMessages::conflictError().message();

class SavedRowsTest : public DataModuleFixture, public ::testing::WithParamInterface<Schema> {
protected:
    SavedRowsTest() : DataModuleFixture(GetParam()) {}

    void SetUp() override
    {
        algebra = addDiscipline(QStringLiteral("Алгебра"), 72);
        geometry = addDiscipline(QStringLiteral("Геометрия"), 40);
        ivanov = addTeacher(QStringLiteral("Иванов Иван"));
        petrov = addTeacher(QStringLiteral("Петров Пётр"));
        ivanovLoad = addLoad(ivanov, algebra, 30);
        makeModule();
        ASSERT_TRUE(dialogs.boxes.empty());
        ASSERT_EQ(listedLoadKeys(), std::vector<qint64>{ivanovLoad});
    }

    // A new load row as the load navigator's Insert button makes it: year and teacher, saved.
    void insertLikeTheNavigator()
    {
        module->Tarvelo->insert();
        module->TarveloГод->setValue(2026);
        module->Tarvelo->post();
    }
    void setAndPost(TField* field, const QVariant& value)
    {
        module->Tarvelo->edit();
        field->setValue(value);
        module->Tarvelo->post();
    }
    qint64 storedHours(qint64 discipline) const
    {
        return db.scalar(QStringLiteral("SELECT Часы FROM Дисциплина WHERE Код = ?"), {discipline})
            .toLongLong();
    }
    // The hours the disciplines dataset shows for a discipline.
    QVariant shownDisciplineHours(qint64 discipline) const
    {
        return module->Disciplina->lookup(QStringLiteral("Код"), discipline,
                                          QStringLiteral("Часы"));
    }

    qint64 algebra = 0, geometry = 0, ivanov = 0, petrov = 0, ivanovLoad = 0;
};

TEST_P(SavedRowsTest, HoursOfANewRowWhoseDisciplineWasChosenLaterAreSaved)
{
    insertLikeTheNavigator();
    setAndPost(module->TarveloДисциплина, algebra);
    // The saved row shows its discipline's hours as stored, and the remainder from them.
    EXPECT_EQ(module->TarveloTime->value().toLongLong(), 72);
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 72);

    EXPECT_NO_THROW(setAndPost(module->TarveloTime, 80));
    EXPECT_EQ(storedHours(algebra), 80);
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 80);
    // Every row and every dataset holding that discipline shows the new hours at once.
    ASSERT_TRUE(module->Tarvelo->locate(QStringLiteral("Код"), ivanovLoad));
    EXPECT_EQ(module->TarveloTime->value().toLongLong(), 80);
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 50);
    EXPECT_EQ(shownDisciplineHours(algebra).toLongLong(), 80);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(SavedRowsTest, HoursAfterTheDisciplineChangedGoToTheNewDiscipline)
{
    module->Tarvelo->edit();
    module->TarveloДисциплина->setValue(geometry);
    // Before the save the row already shows the new discipline's hours and remainder.
    EXPECT_EQ(module->TarveloTime->value().toLongLong(), 40);
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 10);
    module->Tarvelo->post();

    EXPECT_NO_THROW(setAndPost(module->TarveloTime, 45));
    EXPECT_EQ(storedHours(geometry), 45);
    EXPECT_EQ(storedHours(algebra), 72);

    // Both in one edit: the hours are checked against and written to the discipline chosen.
    module->Tarvelo->edit();
    module->TarveloДисциплина->setValue(algebra);
    module->TarveloTime->setValue(70);
    EXPECT_NO_THROW(module->Tarvelo->post());
    EXPECT_EQ(storedHours(algebra), 70);
    EXPECT_EQ(storedHours(geometry), 45);
}

TEST_P(SavedRowsTest, TheDisciplinesDatasetChecksItsNextSaveAgainstHoursSavedFromALoadRow)
{
    setAndPost(module->TarveloTime, 90);
    ASSERT_TRUE(module->Disciplina->locate(QStringLiteral("Код"), algebra));
    module->Disciplina->edit();
    module->Disciplina->fieldByName(QStringLiteral("Дисциплина"))
        ->setValue(QStringLiteral("Алгебра и анализ"));
    EXPECT_NO_THROW(module->Disciplina->post());
    EXPECT_EQ(storedHours(algebra), 90);

    // Hours changed in the disciplines dataset leave the load row's hours as read, yet the load
    // row's next hours save is not taken for another user's change.
    module->Disciplina->edit();
    module->Disciplina->fieldByName(QStringLiteral("Часы"))->setValue(100);
    module->Disciplina->post();
    EXPECT_EQ(module->TarveloTime->value().toLongLong(), 90);
    EXPECT_NO_THROW(setAndPost(module->TarveloTime, 110));
    EXPECT_EQ(storedHours(algebra), 110);
}

TEST_P(SavedRowsTest, AnotherCopysChangeOfTheDisciplineStillConflicts)
{
    db.exec(QStringLiteral("UPDATE Дисциплина SET Часы = 50 WHERE Код = ?"), {algebra});
    module->Tarvelo->edit();
    module->TarveloTime->setValue(60);
    try {
        module->Tarvelo->post();
        FAIL() << "saved over another copy's change";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.message(), kConflict);
    }
    EXPECT_EQ(module->Tarvelo->state(), TDataSetState::dsEdit);
    EXPECT_EQ(module->TarveloTime->value().toLongLong(), 60);
    EXPECT_EQ(storedHours(algebra), 50);
}

TEST_P(SavedRowsTest, HoursTypedIntoANewRowAreSavedWithItOrRefusedAloud)
{
    module->Tarvelo->insert();
    module->TarveloДисциплина->setValue(geometry);
    module->TarveloTime->setValue(99);
    module->Tarvelo->post();
    EXPECT_EQ(storedHours(geometry), 99);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело WHERE Дисциплина = ?"), {geometry})
            .toLongLong(),
        1);

    module->Tarvelo->insert();
    module->TarveloProvedeno->setValue(5);
    module->TarveloTime->setValue(33);
    try {
        module->Tarvelo->post();
        FAIL() << "saved hours that belong to no discipline";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Поле «Часы» нельзя изменить: строка не связана "
                                                  "ни с одной строкой таблицы «Дисциплина»"));
    }
    EXPECT_EQ(module->Tarvelo->state(), TDataSetState::dsInsert);
    EXPECT_EQ(module->TarveloTime->value().toLongLong(), 33);
    EXPECT_EQ(module->TarveloProvedeno->value().toLongLong(), 5);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Тарвело")).toLongLong(), 2);
}

TEST_P(SavedRowsTest, TeachersAndDisciplinesWithLoadRowsAreNotDeleted)
{
    const QString refused =
        QStringLiteral("Строку нельзя удалить: на неё ссылаются строки таблицы «Тарвело»");
    ASSERT_EQ(module->PrepodКод->value().toLongLong(), ivanov);
    try {
        module->Prepod->Delete();
        FAIL() << "deleted a teacher with load rows";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.message(), refused);
    }
    ASSERT_TRUE(module->Disciplina->locate(QStringLiteral("Код"), algebra));
    try {
        module->Disciplina->Delete();
        FAIL() << "deleted a discipline with load rows";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.message(), refused);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Преподаватель")).toLongLong(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Дисциплина")).toLongLong(), 2);

    // Rows that nothing refers to go.
    ASSERT_TRUE(module->Disciplina->locate(QStringLiteral("Код"), geometry));
    module->Disciplina->Delete();
    module->Prepod->last();
    module->Prepod->Delete();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Преподаватель")).toLongLong(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Дисциплина")).toLongLong(), 1);
}

// Another program holds the write lock: the typed value cannot be saved, so the teacher stays.
TEST_P(SavedRowsTest, ALoadRowThatCannotBeSavedKeepsTheTeacherCurrent)
{
    module->Tarvelo->edit();
    module->TarveloProvedeno->setValue(41);
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db.exec(QStringLiteral("UPDATE Преподаватель SET ФИО = ФИО"));

    for (auto move : {&TDataSet::next, &TDataSet::last}) {
        try {
            (module->Prepod->*move)();
            FAIL() << "the teacher changed";
        } catch (const EEngineError& error) {
            EXPECT_EQ(error.kind(), EEngineError::Kind::busy) << error.message().toStdString();
        }
        EXPECT_EQ(module->PrepodКод->value().toLongLong(), ivanov);
        EXPECT_EQ(module->Tarvelo->state(), TDataSetState::dsEdit);
        EXPECT_EQ(module->TarveloProvedeno->value().toLongLong(), 41);
    }
    EXPECT_TRUE(dialogs.boxes.empty()); // the caller shows the error, once

    db.exec(QStringLiteral("COMMIT"));
    module->Prepod->next();
    EXPECT_EQ(module->PrepodКод->value().toLongLong(), petrov);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело WHERE Код = ?"), {ivanovLoad})
                  .toLongLong(),
              41);
}

// A re-query for the same teacher while another program holds the file does not wait: the rows
// shown are that teacher's rows still.
TEST_P(SavedRowsTest, ABusyFileKeepsTheRowsOfTheSameTeacherWithoutWaiting)
{
    db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer timer;
    timer.start();
    module->Prepod->edit();
    module->PrepodФИО->setValue(QStringLiteral("Иванов Иван Иванович"));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(module->Tarvelo->active());
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{ivanovLoad});
    EXPECT_TRUE(dialogs.boxes.empty());
    db.exec(QStringLiteral("COMMIT"));
    module->Prepod->post();
    EXPECT_EQ(listedLoadKeys(), std::vector<qint64>{ivanovLoad});
}

INSTANTIATE_TEST_SUITE_P(Files, SavedRowsTest, ::testing::Values(Schema::ours, Schema::bare),
                         [](const auto& info) {
                             return info.param == Schema::ours ? "OwnSchema" : "BareTables";
                         });

// Another program made the table anew with its columns in another order between two opens:
// each field still shows its own column.
TEST_F(DataModuleFixture, ColumnsAreDescribedAsTheyAreWhenTheRowsAreRead)
{
    addDiscipline(QStringLiteral("Алгебра"), 72);
    makeModule();
    db.exec(QStringLiteral(
        "ALTER TABLE Дисциплина RENAME TO Старая; "
        "CREATE TABLE Дисциплина (Код INTEGER PRIMARY KEY AUTOINCREMENT, Часы INTEGER, "
        "Дисциплина VARCHAR(255)); "
        "INSERT INTO Дисциплина (Код, Часы, Дисциплина) SELECT Код, Часы, Дисциплина FROM Старая"));
    module->Disciplina->close();
    module->Disciplina->open();
    EXPECT_EQ(module->Disciplina->fieldByName(QStringLiteral("Дисциплина"))->value().toString(),
              QStringLiteral("Алгебра"));
    EXPECT_EQ(module->Disciplina->fieldByName(QStringLiteral("Часы"))->value().toLongLong(), 72);
}

} // namespace
