// Row writes through a result: one row at a time, each checked against the values it was read
// with, a joined column written to its own table, foreign keys explained in the user's words.

#include "BothEnginesFixture.h"
#include "EngineMessages.h"
#include "TempDatabase.h"

#include <sqlite3.h>
#include <tuple>

namespace {

// Writes rows through the connection and checks the outcome by querying the database directly
// through m_db. SetUp reads the single load row into m_load0, whose columns tell the writer where
// each value belongs and whose values serve as the originals a save is checked against. Many tests
// change the tables through m_db in between, playing another copy of the program. m_load0 is not
// read again after a write, so a test that saves twice has to build the second original itself.
const QString conflictText = EngineMessages::conflictError().message();

// Takes the engine as an argument instead of reading a test parameter, because the two classes
// derived from it have parameters of different types.
class RowWriteFixture : public BothEnginesFixture {
protected:
    explicit RowWriteFixture(EngineKind kind) : BothEnginesFixture(kind) {}

    void SetUp() override
    {
        m_load0 = readLoad();
        // The tests use rows[0] and query the table without a WHERE, so both rely on exactly one
        // load row. A fatal failure here keeps the test body from running.
        ASSERT_EQ(m_load0.rows.size(), 1u);
    }

    // Writes through the load statement's result, as the load dataset does.
    qint64 insert(const RowValues& values)
    {
        return m_connection.insertRow(m_load0.columns, values, loadLinks());
    }
    void update(const RowValues& original, const RowValues& current)
    {
        m_connection.updateRow(m_load0.columns, original, current, loadLinks());
    }

    // The load row as read, with one column set to a new value.
    RowValues changed(const QString& column, const QVariant& value) const
    {
        // Works on a copy, so m_load0 keeps the values as read and can still serve as the
        // original.
        RowValues row = m_load0.rows[0];
        row[indexOf(m_load0, column)] = value;
        return row;
    }

    // Passes only if the write throws an EEngineError with the conflict text. An engine error with
    // another message fails the comparison, and an exception of another type is not caught here.
    void expectConflict(const std::function<void()>& write)
    {
        try {
            write();
            FAIL() << "written";
        } catch (const EEngineError& error) {
            EXPECT_EQ(error.message(), conflictText);
        }
    }

    ResultSet m_load0;
};

// Every case runs on the database file and on the server alike.
class RowWriteTest : public RowWriteFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    RowWriteTest() : RowWriteFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, RowWriteTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST_P(RowWriteTest, NewRowGetsItsKeyAtOnceAndLaterChangesReachThatRow)
{
    // Columns not set below stay invalid QVariants, which are stored as NULL; that is why Семестр
    // is expected to be empty after the insert.
    RowValues values(m_load0.columns.size());
    values[indexOf(m_load0, "Год")] = 2025;
    values[indexOf(m_load0, "Преподаватель")] = m_teacher;

    const qint64 key = insert(values);
    EXPECT_EQ(m_db.scalar("SELECT Год FROM Тарвело WHERE Код = ?", {key}).toLongLong(), 2025);
    EXPECT_FALSE(m_db.scalar("SELECT Семестр FROM Тарвело WHERE Код = ?", {key}).isValid());

    // The row as the result now holds it: key filled in, no re-query.
    RowValues stored = values;
    stored[indexOf(m_load0, "Код")] = key;
    RowValues edited = stored;
    edited[indexOf(m_load0, "Семестр")] = 2;
    update(stored, edited);
    EXPECT_EQ(m_db.scalar("SELECT Семестр FROM Тарвело WHERE Код = ?", {key}).toLongLong(), 2);
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело").toLongLong(), 2);

    // The original must be the row as last saved: with stored, whose Семестр is still empty, the
    // delete would meet the 2 written above and count as a conflict.
    m_connection.deleteRow(m_load0.columns, edited);
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело").toLongLong(), 1);
}

// Hours typed into a new row belong to its discipline: stored with the row, or neither is stored.
TEST_P(RowWriteTest, JoinedColumnOfANewRowIsWrittenWithItOrNotAtAll)
{
    RowValues values(m_load0.columns.size());
    values[indexOf(m_load0, "Дисциплина")] = m_discipline;
    values[indexOf(m_load0, "Преподаватель")] = m_teacher;
    values[indexOf(m_load0, "Часы")] = 99;
    // Only the hours have a value as read; the row itself is new and has no earlier values to
    // compare.
    RowValues read(values.size());
    read[indexOf(m_load0, "Часы")] = 72; // the discipline's hours as read when it was chosen

    // Unlike the insert helper, this call also passes the values as read, so the discipline's
    // hours can be checked (72 stored, 72 read) before 99 replaces them.
    const qint64 key = m_connection.rowWriter(m_load0.columns, loadLinks()).insert(read, values);
    EXPECT_EQ(m_db.scalar("SELECT Дисциплина FROM Тарвело WHERE Код = ?", {key}).toLongLong(),
              m_discipline);
    EXPECT_EQ(m_db.scalar("SELECT Часы FROM Дисциплина").toLongLong(), 99);

    // Another copy changed the hours meanwhile: neither the row nor the hours are stored.
    m_db.exec("UPDATE Дисциплина SET Часы = 80");
    // The hours were read as 99 but are now stored as 80, so the insert has to fail although the
    // new row on its own would be acceptable.
    read[indexOf(m_load0, "Часы")] = 99;
    values[indexOf(m_load0, "Часы")] = 100;
    expectConflict(
        [&] { m_connection.rowWriter(m_load0.columns, loadLinks()).insert(read, values); });

    // Without a discipline the hours have nowhere to go: refused before anything is stored.
    values[indexOf(m_load0, "Дисциплина")] = QVariant();
    try {
        insert(values);
        FAIL() << "inserted";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Поле «Часы» нельзя изменить: строка не связана "
                                                  "ни с одной строкой таблицы «Дисциплина»"));
    }
    // Two rows are the one from the fixture and the first insert; neither refused insert left a
    // row behind, and the hours are still the 80 set from outside.
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело").toLongLong(), 2);
    EXPECT_EQ(m_db.scalar("SELECT Часы FROM Дисциплина").toLongLong(), 80);
}

TEST_P(RowWriteTest, EmptyOriginalValuesStillFindTheRow)
{
    // Семестр is NULL as read: "= NULL" would match nothing.
    update(m_load0.rows[0], changed("Проведено", 40));
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 40);
    // Both arguments start from m_load0, so the second row carries Проведено 30 again. This save
    // therefore changes two columns, Семестр from NULL to 1 and Проведено from 40 back to 30,
    // which explains the last check.
    update(changed("Проведено", 40), changed("Семестр", 1));
    EXPECT_EQ(m_db.scalar("SELECT Семестр FROM Тарвело").toLongLong(), 1);
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 30);
}

TEST_P(RowWriteTest, UnchangedRowWritesNothing)
{
    m_db.exec("UPDATE Тарвело SET Проведено = 99");
    // The stored row no longer matches the original, yet there is no conflict: with no changed
    // column nothing is written, so nothing is compared either.
    EXPECT_NO_THROW(update(m_load0.rows[0], m_load0.rows[0]));
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 99);
}

// What another copy of the program did to the stored rows after this one read them.
struct ConcurrentChange {
    // Goes into the test's name after the engine's, so it must be unique and free of blanks and
    // punctuation.
    const char* name;
    // The text fields hold UTF-8 and are converted with fromUtf8 where they are used, since column
    // and table names are Cyrillic.
    const char* otherSql;
    const char* column; // the column this copy then changes
    int value;
    const char* checkSql; // reads back what the other copy left
    QVariant expected;
};

void PrintTo(const ConcurrentChange& change, std::ostream* out)
{
    *out << change.name;
}

class ConcurrentChangeTest
    : public RowWriteFixture,
      public ::testing::WithParamInterface<std::tuple<EngineKind, ConcurrentChange>> {
protected:
    ConcurrentChangeTest() : RowWriteFixture(std::get<0>(GetParam())) {}
};

TEST_P(ConcurrentChangeTest, LaterSaveFailsAndLeavesTheOtherCopysRow)
{
    const ConcurrentChange& change = std::get<1>(GetParam());
    m_db.exec(QString::fromUtf8(change.otherSql));
    expectConflict(
        [&] { update(m_load0.rows[0], changed(QString::fromUtf8(change.column), change.value)); });
    // For SameColumn this reads the other copy's 50. For OtherColumn and FromNullToValue it reads
    // the untouched 30, proving that this copy's 40 was not stored.
    EXPECT_EQ(m_db.scalar(QString::fromUtf8(change.checkSql)), change.expected);
}

// A save conflicts even when the other copy changed a column this one leaves alone, when a value
// appeared where NULL was read, when the row is gone, or when only the joined table changed.
const ConcurrentChange concurrentChanges[] = {
    {"SameColumn", "UPDATE Тарвело SET Проведено = 50", "Проведено", 40,
     "SELECT Проведено FROM Тарвело", QVariant(qint64(50))},
    {"OtherColumn", "UPDATE Тарвело SET Год = 2030", "Проведено", 40,
     "SELECT Проведено FROM Тарвело", QVariant(qint64(30))},
    {"FromNullToValue", "UPDATE Тарвело SET Семестр = 2", "Проведено", 40,
     "SELECT Проведено FROM Тарвело", QVariant(qint64(30))},
    {"RowDeleted", "DELETE FROM Тарвело", "Проведено", 40, "SELECT count(*) FROM Тарвело",
     QVariant(qint64(0))},
    {"JoinedHours", "UPDATE Дисциплина SET Часы = 80", "Часы", 90, "SELECT Часы FROM Дисциплина",
     QVariant(qint64(80))},
};

// Combine pairs every engine with every change, so a new entry in the table is run on all engines.
INSTANTIATE_TEST_SUITE_P(BothEngines, ConcurrentChangeTest,
                         ::testing::Combine(::testing::ValuesIn(kBothEngines),
                                            ::testing::ValuesIn(concurrentChanges)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param)) + "_"
                                    + std::get<1>(info.param).name;
                         });

TEST_P(RowWriteTest, DeleteOfAVanishedOrChangedRowFails)
{
    m_db.exec("UPDATE Тарвело SET Проведено = 31");
    // The row was read with Проведено 30 and now holds 31; deleting it would discard a change the
    // user has not seen.
    expectConflict([&] { m_connection.deleteRow(m_load0.columns, m_load0.rows[0]); });
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело").toLongLong(), 1);

    m_db.exec("DELETE FROM Тарвело");
    // A row that no longer exists gives the same conflict message as a changed one, not a silent
    // success.
    expectConflict([&] { m_connection.deleteRow(m_load0.columns, m_load0.rows[0]); });
}

TEST_P(RowWriteTest, ChangedJoinedColumnIsWrittenToItsOwnTable)
{
    // The second discipline has the same 72 hours, so a write that found its row by the old value
    // instead of the key would change both.
    m_db.exec("INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Геометрия', 72)");
    update(m_load0.rows[0], changed("Часы", 108));
    EXPECT_EQ(m_db.scalar("SELECT Часы FROM Дисциплина WHERE Код = ?", {m_discipline}).toLongLong(),
              108);
    EXPECT_EQ(
        m_db.scalar("SELECT Часы FROM Дисциплина WHERE Дисциплина = 'Геометрия'").toLongLong(), 72);
    // The load row itself must stay exactly as it was, including the empty Семестр, because only
    // the joined column was edited.
    EXPECT_EQ(
        m_db.rows("SELECT * FROM Тарвело").at(0),
        (QVariantList{m_load, qint64(2024), QVariant(), m_discipline, m_teacher, qint64(30)}));
}

// The row's own part and the joined part are written together or not at all.
TEST_P(RowWriteTest, TwoTableSaveIsWholeOrNothing)
{
    RowValues edited = changed("Проведено", 45);
    edited[indexOf(m_load0, "Часы")] = 90;
    update(m_load0.rows[0], edited);
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 45);
    EXPECT_EQ(m_db.scalar("SELECT Часы FROM Дисциплина").toLongLong(), 90);

    // The original for the second save is 45 and 90. The load part still matches, but the hours
    // are now 100, so 50 must not be stored although its own table would accept it.
    m_db.exec("UPDATE Дисциплина SET Часы = 100");
    RowValues again = edited;
    again[indexOf(m_load0, "Проведено")] = 50;
    again[indexOf(m_load0, "Часы")] = 95;
    expectConflict([&] { update(edited, again); });
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 45);
    EXPECT_EQ(m_db.scalar("SELECT Часы FROM Дисциплина").toLongLong(), 100);
}

TEST_P(RowWriteTest, JoinedColumnOfARowWithoutItsJoinedRowCannotBeChanged)
{
    m_db.exec("UPDATE Тарвело SET Дисциплина = NULL");
    // The row is read again after the reference was removed, so that its original values match
    // what is stored and the refusal can only come from the missing joined row.
    const ResultSet load = readLoad();
    RowValues edited = load.rows[0];
    edited[indexOf(load, "Часы")] = 10;
    try {
        m_connection.updateRow(load.columns, load.rows[0], edited);
        FAIL() << "written";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("«Дисциплина»")))
            << error.message().toStdString();
    }
    EXPECT_EQ(m_db.scalar("SELECT Часы FROM Дисциплина").toLongLong(), 72);
}

TEST_P(RowWriteTest, ResultWithoutKeyCannotBeWritten)
{
    // The statement selects only the name, so the result has no Код to tell which row is meant,
    // and the update is refused.
    const ResultSet names = read("SELECT ФИО FROM Преподаватель");
    RowValues edited = names.rows[0];
    edited[0] = QStringLiteral("Петров");
    EXPECT_THROW(m_connection.updateRow(names.columns, names.rows[0], edited), EEngineError);
    EXPECT_EQ(m_db.scalar("SELECT ФИО FROM Преподаватель").toString(),
              QStringLiteral("Иванов Пётр Сергеевич"));
}

TEST_P(RowWriteTest, DeleteRefusedByLoadRowsSaysWhoRefersToTheRow)
{
    const ResultSet teachers = read("SELECT * FROM Преподаватель");
    try {
        // The fixture's load row refers to this teacher, so the foreign key stops the delete; the
        // message names the referring table, not the teacher's own.
        m_connection.deleteRow(teachers.columns, teachers.rows[0]);
        FAIL() << "deleted";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::foreignKey);
        EXPECT_EQ(
            error.message(),
            QStringLiteral("Строку нельзя удалить: на неё ссылаются строки таблицы «Тарвело»"));
    }
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Преподаватель").toLongLong(), 1);

    m_db.exec("DELETE FROM Тарвело");
    // The same original values still work, because the refused delete left the teacher unchanged.
    m_connection.deleteRow(teachers.columns, teachers.rows[0]);
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Преподаватель").toLongLong(), 0);
}

TEST_P(RowWriteTest, ReferenceToAMissingRowNamesItsTable)
{
    RowValues values(m_load0.columns.size());
    // No teacher has the key 999. The discipline stays empty, so this is the only reference that
    // can fail.
    values[indexOf(m_load0, "Преподаватель")] = 999;
    try {
        insert(values);
        FAIL() << "inserted";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::foreignKey);
        EXPECT_EQ(error.message(),
                  QStringLiteral(
                      "Строка ссылается на строку таблицы «Преподаватель», которой не существует"));
    }
    try {
        update(m_load0.rows[0], changed("Дисциплина", 999));
        FAIL() << "updated";
    } catch (const EEngineError& error) {
        // The message follows the reference that failed: the insert above named Преподаватель,
        // this update names Дисциплина.
        EXPECT_EQ(error.message(),
                  QStringLiteral(
                      "Строка ссылается на строку таблицы «Дисциплина», которой не существует"));
    }
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело").toLongLong(), 1);
    EXPECT_EQ(m_db.scalar("SELECT Дисциплина FROM Тарвело").toLongLong(), m_discipline);
}

// Identifiers are quoted, not pasted: a name with a quote or a blank in it is written correctly.
TEST(RowWriteNames, OddTableAndColumnNamesAreQuoted)
{
    TempDatabase db;
    // A doubled quote inside a quoted identifier stands for one quote, so the table is named
    // Та"бли ца and the column Имя "в" кавычках.
    db.exec(
        R"(CREATE TABLE "Та""бли ца" (Код INTEGER PRIMARY KEY AUTOINCREMENT, "Имя ""в"" кавычках" TEXT))");
    TADOConnection connection;
    connection.ConnectionString = db.connectionString();
    const auto statement = connection.prepare(R"(SELECT * FROM "Та""бли ца")");
    const std::vector<ColumnInfo> columns = statement->columns();
    // The key is passed empty so that the database assigns it; the returned key then completes the
    // row that serves as the original for the update.
    const qint64 key = connection.insertRow(columns, {QVariant(), QStringLiteral("O'Brien")});
    const RowValues stored{key, QStringLiteral("O'Brien")};
    // Values get the same test as names: quotes and SQL text inside a value have to be stored
    // literally, character for character.
    const RowValues edited{key, QStringLiteral("\"; DROP TABLE x; --")};
    connection.updateRow(columns, stored, edited);
    EXPECT_EQ(db.scalar(R"(SELECT "Имя ""в"" кавычках" FROM "Та""бли ца")").toString(),
              edited[1].toString());
    connection.deleteRow(columns, edited);
    EXPECT_EQ(db.scalar(R"(SELECT count(*) FROM "Та""бли ца")").toLongLong(), 0);
}

} // namespace
