// What each load row shows besides its stored columns: the remaining hours and the two names
// looked up in the other datasets.

#include "DataModuleFixture.h"

namespace {

// One example: hours is stored with the discipline and conducted with its load row. A
// default-constructed QVariant stands for an empty column.
struct RemainingCase {
    QVariant hours;
    QVariant conducted;
    QVariant remaining; // null: stays empty
};

class RemainingHoursTest : public DataModuleFixture,
                           public ::testing::WithParamInterface<RemainingCase> {};

TEST_P(RemainingHoursTest, AreHoursLessConductedAnEmptyValueCountingAsZero)
{
    // The rows go in before makeModule, so the datasets find them when the module starts.
    const RemainingCase c = GetParam();
    const qint64 teacher = addTeacher(QStringLiteral("Иванов"));
    addLoad(teacher, addDiscipline(QStringLiteral("Физика"), c.hours), c.conducted);
    makeModule();
    ASSERT_EQ(module->Tarvelo->recordCount(), 1);
    // Compared as a QVariant, not through toLongLong, which would turn an empty value into 0 and
    // hide the difference between the two.
    EXPECT_EQ(module->TarveloOstaloc->value(), c.remaining);
}

// The last two examples miss the 32-bit range by one: 2147483647 - (-1) = 2147483648 and
// -2147483647 - 2 = -2147483649.
INSTANTIATE_TEST_SUITE_P(
    Examples, RemainingHoursTest,
    ::testing::Values(RemainingCase{72, 30, qint64(42)}, RemainingCase{{}, 10, qint64(-10)},
                      RemainingCase{{}, {}, qint64(0)}, RemainingCase{20, 36, qint64(-16)},
                      RemainingCase{72, {}, qint64(72)},
                      // outside 32 bits: no wrap-around, the value stays empty
                      RemainingCase{2147483647, -1, {}}, RemainingCase{-2147483647, 2, {}}));

// One load row of 100 hours with 10 conducted, so its remainder starts at 90. The second teacher
// and the second discipline have no load. The first teacher's name sorts before the other's, which
// makes that teacher current and lists the load row.
class LoadRowTest : public DataModuleFixture {
protected:
    void SetUp() override
    {
        teacher = addTeacher(QStringLiteral("Ёлкин Евгений Владимирович Старший"));
        other = addTeacher(QStringLiteral("Яковлев"));
        discipline = addDiscipline(QStringLiteral("Теоретическая механика и физика"), 100);
        addDiscipline(QStringLiteral("Анализ"), 50);
        load = addLoad(teacher, discipline, 10);
        makeModule();
    }
    qint64 teacher = 0, other = 0, discipline = 0, load = 0;
};

TEST_F(LoadRowTest, NamesAreCutToTwentyCharactersWhileTheirDatasetsHoldThemWhole)
{
    // The space counts too: 13 letters, a space and 6 letters make the 20.
    EXPECT_EQ(module->TarveloDisciolina->value().toString(),
              QStringLiteral("Теоретическая механи"));
    EXPECT_EQ(module->TarveloPrepod->value().toString(), QStringLiteral("Ёлкин Евгений Владим"));
    // A field reads its dataset's current row, so the discipline has to be located first; the
    // teacher is already current.
    ASSERT_TRUE(module->Disciplina->locate(QStringLiteral("Код"), discipline));
    EXPECT_EQ(module->Disciplina->fieldByName(QStringLiteral("Дисциплина"))->asString(),
              QStringLiteral("Теоретическая механика и физика"));
    EXPECT_EQ(module->PrepodФИО->asString(), QStringLiteral("Ёлкин Евгений Владимирович Старший"));
}

TEST_F(LoadRowTest, ACharacterTheCodePageCannotHoldDoesNotBreakTheRow)
{
    // The name still sorts first (Cyrillic before Latin), so the teacher stays current.
    db.exec(QStringLiteral("UPDATE Преподаватель SET ФИО='Ли Müller 日本' WHERE Код=?"), {teacher});
    // The name was changed by SQL behind the module's back; reopening the dataset reads it again.
    module->Prepod->close();
    module->Prepod->open();
    // Each character that cannot be held becomes one question mark, while the rest of the name
    // stays.
    EXPECT_EQ(module->TarveloPrepod->value().toString(), QStringLiteral("Ли M?ller ??"));
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 90);
}

TEST_F(LoadRowTest, LookupsNeitherMoveTheirDatasetsNorEndTheirEdits)
{
    module->Disciplina->first();
    module->Disciplina->edit();
    // This edit stays unposted, so a lookup that posted, cancelled or moved the dataset would show
    // in the state and row checked below.
    module->Disciplina->fieldByName(QStringLiteral("Часы"))->setValue(7);
    const int disciplineRow = module->Disciplina->currentRow();
    module->Tarvelo->edit(); // computes the row's names again
    module->TarveloДисциплина->setValue(discipline);
    EXPECT_EQ(module->TarveloDisciolina->value().toString(),
              QStringLiteral("Теоретическая механи"));
    EXPECT_EQ(module->Disciplina->state(), TDataSetState::dsEdit);
    EXPECT_EQ(module->Disciplina->currentRow(), disciplineRow);
    EXPECT_EQ(module->Prepod->currentRow(), 0);
    EXPECT_EQ(module->Prepod->state(), TDataSetState::dsBrowse);
}

// 100 - 25 = 75 comes from the row being edited, while the database still holds the 10 stored by
// SetUp.
TEST_F(LoadRowTest, ChangingConductedHoursUpdatesTheRemainderBeforePosting)
{
    module->Tarvelo->edit();
    module->TarveloProvedeno->setText(QStringLiteral("25"));
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 75);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Проведено FROM Тарвело")).toLongLong(), 10);
}

// The name follows the key in the edited row; no post is needed.
TEST_F(LoadRowTest, ChoosingAnotherTeacherKeyShowsThatName)
{
    module->Tarvelo->edit();
    module->TarveloПреподаватель->setValue(other);
    EXPECT_EQ(module->TarveloPrepod->value().toString(), QStringLiteral("Яковлев"));
}

TEST_F(LoadRowTest, HoursEditedInTheLoadRowAreWrittenToTheDiscipline)
{
    module->Tarvelo->edit();
    // The hours belong to the discipline's table, so posting the load row has to update that table
    // as well.
    module->TarveloTime->setValue(120);
    module->Tarvelo->post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Часы FROM Дисциплина WHERE Код=?"), {discipline})
                  .toLongLong(),
              120);
    EXPECT_EQ(module->TarveloOstaloc->value().toLongLong(), 110);
}

TEST_F(LoadRowTest, IntegerFieldsRefuseTextThatIsNotAnIntegerInRange)
{
    // One edit serves all the texts: a refused text leaves the stored year 2026 and the edit open.
    // The two long numbers lie just outside the 32-bit range, at 2^31 and -2^31 - 1.
    module->Tarvelo->edit();
    for (const char* text : {"abc", "12x", "2147483648", "-2147483649", "1.5"}) {
        EXPECT_THROW(module->TarveloГод->setText(QString::fromLatin1(text)), EDatabaseError)
            << text;
        EXPECT_EQ(module->TarveloГод->value().toLongLong(), 2026) << text;
    }
    // Spaces around a number are accepted, and so is a negative value.
    module->TarveloГод->setText(QStringLiteral(" -12 "));
    EXPECT_EQ(module->TarveloГод->value().toLongLong(), -12);
}

TEST_F(LoadRowTest, KeysAndCalculatedValuesCannotBeWritten)
{
    // With the row in edit, a refusal can only come from the field itself, not from the dataset's
    // state.
    module->Tarvelo->edit();
    try {
        module->TarveloКод->setValue(5);
        FAIL() << "the key was written";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Field 'Код' cannot be modified"));
    }
    EXPECT_THROW(module->TarveloOstaloc->setValue(5), EDatabaseError);
    module->Prepod->edit();
    EXPECT_THROW(module->PrepodКод->setValue(5), EDatabaseError);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct BindingCase {
    const char* name;
    const char* schemaChange;
    const char* message;
};

class BindingTest : public DataModuleFixture, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingTest, AColumnThatDoesNotFitStopsTheOpeningWithItsMessage)
{
    // The schema is changed first: two of the cases recreate the teacher table, which would lose a
    // teacher added earlier.
    db.exec(QString::fromUtf8(GetParam().schemaChange));
    addTeacher(QStringLiteral("Иванов"));
    makeModule();
    // The failed opening is reported in a recorded box, not by an exception reaching the test;
    // only the first box is compared.
    std::vector<QString> texts = dialogs.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), QString::fromUtf8(GetParam().message));
}

// SQLite refuses to drop a column that an index uses, so the index goes first. In the type cases
// the changed column is ФИО, but the message names the field 'Преподаватель'.
INSTANTIATE_TEST_SUITE_P(
    Columns, BindingTest,
    ::testing::Values(BindingCase{"MissingColumn",
                                  "DROP INDEX IF EXISTS Тарвело_Сводка; "
                                  "ALTER TABLE Тарвело DROP COLUMN Проведено",
                                  "Tarvelo: Field 'Проведено' not found."},
                      BindingCase{"LargeInteger",
                                  "DROP TABLE Преподаватель; CREATE TABLE Преподаватель(Код "
                                  "INTEGER PRIMARY KEY AUTOINCREMENT, ФИО BIGINT)",
                                  "Prepod: Type mismatch for field 'Преподаватель', expecting: "
                                  "WideString actual: LargeInt."},
                      BindingCase{"LongText",
                                  "DROP TABLE Преподаватель; CREATE TABLE Преподаватель(Код "
                                  "INTEGER PRIMARY KEY AUTOINCREMENT, ФИО TEXT)",
                                  "Prepod: Type mismatch for field 'Преподаватель', expecting: "
                                  "WideString actual: WideMemo."}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

} // namespace
