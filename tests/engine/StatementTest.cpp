// Statements: what a result's columns say about themselves before any row is read, the values
// as they come back, parameters, and the engine's own messages.

#include "BothEnginesFixture.h"
#include "EngineMessages.h"
#include "SqliteEngine.h"

#include <QFile>
#include <sqlite3.h>

namespace {

// Column descriptions, value types and messages as the embedded engine gives them; the server's
// are compared with these in PostgresStatementTest.
class SqliteStatementTest : public SqliteFixture {};

// The test's parameter picks the engine, so each TEST_P of this class runs once for every entry of
// kBothEngines, on the database that the fixture sets up for that engine.
class StatementTest : public BothEnginesFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    StatementTest() : BothEnginesFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, StatementTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// What one ColumnInfo must hold, with names as UTF-8 literals. A computed column has no base table
// and no base column.
struct ExpectedColumn {
    const char* name;
    TFieldType type;
    int size;
    const char* baseTable;
    const char* baseColumn;
    bool primaryKey;
    bool autoIncrement;
    bool updatable;
};

// The descriptions are taken from a statement that has only been prepared, so they must come from
// the tables' declarations and not from values. Часы keeps its own base table, Дисциплина,
// although it arrives through a join. Осталось is an expression: it has no declared type, hence
// ftUnknown, and nothing to write back to, hence not updatable.
TEST_F(SqliteStatementTest, JoinColumnsDescribeTheirBaseTablesBeforeStepping)
{
    const auto statement = m_connection.prepare(
        "SELECT Тарвело.*, Дисциплина.Часы, Дисциплина.Часы - Тарвело.Проведено AS Осталось\r\n"
        "FROM Тарвело LEFT JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина\r\nWHERE "
        "Преподаватель=12;\r\n");
    const ExpectedColumn expected[] = {
        {"Код", TFieldType::ftAutoInc, 0, "Тарвело", "Код", true, true, true},
        {"Год", TFieldType::ftInteger, 0, "Тарвело", "Год", false, false, true},
        {"Семестр", TFieldType::ftInteger, 0, "Тарвело", "Семестр", false, false, true},
        {"Дисциплина", TFieldType::ftInteger, 0, "Тарвело", "Дисциплина", false, false, true},
        {"Преподаватель", TFieldType::ftInteger, 0, "Тарвело", "Преподаватель", false, false, true},
        {"Проведено", TFieldType::ftInteger, 0, "Тарвело", "Проведено", false, false, true},
        {"Часы", TFieldType::ftInteger, 0, "Дисциплина", "Часы", false, false, true},
        {"Осталось", TFieldType::ftUnknown, 0, "", "", false, false, false},
    };
    const std::vector<ColumnInfo> columns = statement->columns();
    // The loop indexes expected by the position in columns, so a longer result must stop the test
    // here or it would read past the array.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(columns[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(columns[i].type, expected[i].type);
        EXPECT_EQ(columns[i].size, expected[i].size);
        EXPECT_EQ(columns[i].baseTable, QString::fromUtf8(expected[i].baseTable));
        EXPECT_EQ(columns[i].baseColumn, QString::fromUtf8(expected[i].baseColumn));
        EXPECT_EQ(columns[i].primaryKey, expected[i].primaryKey);
        EXPECT_EQ(columns[i].autoIncrement, expected[i].autoIncrement);
        EXPECT_EQ(columns[i].updatable, expected[i].updatable);
    }
    // No row matches the filter, which shows that the columns above were described without any
    // value to look at.
    EXPECT_TRUE(statement->fetchAll().empty());
}

// The length in the declaration becomes the field's size, while declaredType keeps the
// declaration's full text.
TEST_F(SqliteStatementTest, TeacherNameIsWideTextOf255)
{
    const std::vector<ColumnInfo> columns =
        m_connection.prepare("SELECT Преподаватель.* FROM Преподаватель")->columns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[1].type, TFieldType::ftWideString);
    EXPECT_EQ(columns[1].size, 255);
    EXPECT_EQ(columns[1].declaredType, QStringLiteral("VARCHAR(255)"));
}

struct DeclaredType {
    const char* declared;
    TFieldType type;
    int size;
};

// GoogleTest finds this by its name and prints the declaration with a failed case; without it the
// report would show the struct's raw bytes.
void PrintTo(const DeclaredType& type, std::ostream* out)
{
    *out << '"' << type.declared << '"';
}

class DeclaredTypeTest : public ::testing::TestWithParam<DeclaredType> {};

// Each case creates its own database with a one-column table. The table stays empty, so only the
// declared text can decide the type and size.
TEST_P(DeclaredTypeTest, MapsToFieldType)
{
    const DeclaredType& param = GetParam();
    TempDatabase db;
    // The declaration is put into the SQL as text because a type cannot be a bound parameter. This
    // also lets a case carry a constraint, such as PRIMARY KEY AUTOINCREMENT, after the type.
    db.exec(QStringLiteral("CREATE TABLE Образец (Значение %1)")
                .arg(QString::fromUtf8(param.declared)));
    TADOConnection connection;
    connection.ConnectionString = db.connectionString();
    const std::vector<ColumnInfo> columns =
        connection.prepare("SELECT Значение FROM Образец")->columns();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].type, param.type) << fieldTypeName(columns[0].type).toStdString();
    EXPECT_EQ(columns[0].size, param.size);
}

// The size is the number in the parentheses, whatever the letter case or blanks: "varchar ( 40 )"
// gives 40. Types declared without a length expect 0.
const DeclaredType declaredTypes[] = {
    {"INTEGER", TFieldType::ftInteger, 0},
    {"INT", TFieldType::ftInteger, 0},
    {"SMALLINT", TFieldType::ftSmallint, 0},
    {"TINYINT", TFieldType::ftShortint, 0},
    {"BIGINT", TFieldType::ftLargeint, 0},
    {"VARCHAR(255)", TFieldType::ftWideString, 255},
    {"varchar ( 40 )", TFieldType::ftWideString, 40},
    {"NVARCHAR(100)", TFieldType::ftWideString, 100},
    {"CHAR(3)", TFieldType::ftWideString, 3},
    {"TEXT", TFieldType::ftWideMemo, 0},
    {"MEMO", TFieldType::ftWideMemo, 0},
    {"REAL", TFieldType::ftFloat, 0},
    {"FLOAT", TFieldType::ftFloat, 0},
    {"DOUBLE", TFieldType::ftFloat, 0},
    {"BLOB", TFieldType::ftUnknown, 0},
    {"", TFieldType::ftUnknown, 0},
    // A rowid alias without AUTOINCREMENT is an ordinary integer: the engine may reuse its values.
    {"INTEGER PRIMARY KEY", TFieldType::ftInteger, 0},
    {"INTEGER PRIMARY KEY AUTOINCREMENT", TFieldType::ftAutoInc, 0},
};

// Test names may hold only letters, digits and underscores, which declarations with parentheses
// and blanks do not meet, so cases are named by index. An entry added in the middle renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Engine, DeclaredTypeTest, ::testing::ValuesIn(declaredTypes),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// NULL comes back as an invalid QVariant, and an integer as a 64-bit one even when it is as small
// as 7. The largest qint64 must survive exactly, which it would not if it passed through a double.
TEST_F(SqliteStatementTest, ValuesComeBackAsNullInt64TextAndDouble)
{
    const ResultSet result = read("SELECT NULL, 7, 'Пётр «Ё»', 2.5, x'00ff', 9223372036854775807");
    ASSERT_EQ(result.rows.size(), 1u);
    const RowValues& row = result.rows[0];
    EXPECT_FALSE(row[0].isValid());
    EXPECT_EQ(row[1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(row[1].toLongLong(), 7);
    EXPECT_EQ(row[2].typeId(), QMetaType::QString);
    EXPECT_EQ(row[2].toString(), QStringLiteral("Пётр «Ё»"));
    EXPECT_EQ(row[3].typeId(), QMetaType::Double);
    EXPECT_EQ(row[3].toDouble(), 2.5);
    // The length is given because the bytes start with a zero, at which a plain C string would
    // end.
    EXPECT_EQ(row[4].toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(row[5].toLongLong(), std::numeric_limits<qint64>::max());
}

// Positions count from 1 and take in named parameters too, so the five here are 1 to 5. A name is
// accepted with its colon or without it, as "число" shows. The value 1 << 40 does not fit in 32
// bits, and 0.125 is exact in binary, so it can be compared for equality. An invalid QVariant is
// bound as NULL, and false returns as the integer 0.
TEST_F(SqliteStatementTest, ValuesBindByPositionAndByNameAndComeBackUnchanged)
{
    const auto statement = m_connection.prepare("SELECT ?, :текст, :число, :пусто, :ложь");
    EXPECT_EQ(statement->parameterCount(), 5);
    statement->bind(1, QVariant(qint64(1) << 40));
    statement->bind(QStringLiteral(":текст"), QStringLiteral("Ёжиков"));
    statement->bind(QStringLiteral("число"), 0.125);
    statement->bind(QStringLiteral(":пусто"), QVariant());
    statement->bind(QStringLiteral(":ложь"), false);
    const std::vector<RowValues> rows = statement->fetchAll();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toLongLong(), qint64(1) << 40);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Ёжиков"));
    EXPECT_EQ(rows[0][2].toDouble(), 0.125);
    EXPECT_FALSE(rows[0][3].isValid());
    EXPECT_EQ(rows[0][4].toLongLong(), 0);

    // A name the statement lacks, or position 6 of 5, must throw; ignored, it would leave a
    // mistyped parameter unnoticed.
    EXPECT_THROW(statement->bind(QStringLiteral(":нет"), 1), EEngineError);
    EXPECT_THROW(statement->bind(6, 1), EEngineError);
}

// Nothing is reset between the runs: fetchAll() itself must leave the statement ready for new
// values. The count goes from 1 to 0 because no load row belongs to the key m_teacher + 1, which
// also shows that the second value replaced the first.
TEST_P(StatementTest, FetchedStatementRunsAgainWithNewValues)
{
    const auto statement =
        m_connection.prepare("SELECT count(*) FROM Тарвело WHERE Преподаватель = ?");
    statement->bind(1, m_teacher);
    EXPECT_EQ(statement->fetchAll().at(0).at(0).toLongLong(), 1);
    statement->bind(1, m_teacher + 1);
    EXPECT_EQ(statement->fetchAll().at(0).at(0).toLongLong(), 0);
}

// A read that has been fetched holds no lock, so another copy of the program can write at once.
TEST_F(SqliteStatementTest, FetchedReadLeavesTheFileFreeForWriters)
{
    // The statement stays alive until the test ends, so the lock must be released by fetchAll()
    // and not by the statement's destruction.
    const auto statement = m_connection.prepare("SELECT * FROM Тарвело");
    EXPECT_EQ(statement->fetchAll().size(), 1u);
    // With no busy timeout a lock still held fails the write at once, where waiting could hide it.
    sqlite3_busy_timeout(file().handle(), 0);
    EXPECT_NO_THROW(m_db.exec("BEGIN EXCLUSIVE; DELETE FROM Тарвело; COMMIT"));
}

// A statement that the file cannot run is told in the user's words, naming what is missing;
// SQLite's own text stays with the error for a log.
struct RefusedCase {
    const char* sql;
    const char* message;
    const char* nativeText;
};

// Each statement fails in prepare(), before anything runs. All four cases share the code
// SQLITE_ERROR and the kind other, so the code alone cannot tell a missing table from a syntax
// error; the messages must still differ.
TEST_F(SqliteStatementTest, RefusedStatementIsToldInRussianWithTheEngineTextKept)
{
    const RefusedCase cases[] = {
        {"SELECT * FROM Нет_такой", "В базе данных нет таблицы «Нет_такой»",
         "no such table: Нет_такой"},
        {"SELECT Тарвело.Нет FROM Тарвело", "В базе данных нет столбца «Тарвело.Нет»",
         "no such column: Тарвело.Нет"},
        {"INSERT INTO Тарвело (Нет) VALUES (1)",
         "В таблице «Тарвело» базы данных нет столбца «Нет»",
         "table Тарвело has no column named Нет"},
        {"SELEKT 1", "База данных не может выполнить запрос программы",
         "near \"SELEKT\": syntax error"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            m_connection.prepare(c.sql);
            ADD_FAILURE() << "prepared";
        } catch (const EEngineError& error) {
            EXPECT_EQ(error.kind(), EEngineError::Kind::other);
            EXPECT_EQ(error.nativeCode(), QString::number(SQLITE_ERROR));
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(error.nativeText(), QString::fromUtf8(c.nativeText));
        }
    }
    // For blank text SQLite reports success and gives no statement, so the refusal has to be
    // raised by the code above it.
    EXPECT_THROW(m_connection.prepare(" \r\n"), EEngineError);
}

// A value that a table's constraint refuses is told in the user's words, naming the column, with
// the kind that callers act on.
TEST_F(SqliteStatementTest, ConstraintFailuresAreToldInRussian)
{
    // The row stored here is the one that the second 'а' collides with. Every case below breaks a
    // single constraint: a missing name, a repeated name, and 0 where the check wants more than 0.
    file().exec("CREATE TABLE Проба (Код INTEGER PRIMARY KEY, Имя TEXT NOT NULL UNIQUE, "
                "Число INTEGER CHECK (Число > 0)); INSERT INTO Проба (Имя, Число) VALUES ('а', 1)");
    const struct {
        const char* sql;
        EEngineError::Kind kind;
        const char* message;
    } cases[] = {
        {"INSERT INTO Проба (Имя, Число) VALUES (NULL, 1)", EEngineError::Kind::notNull,
         "Строка не сохранена: поле «Проба.Имя» должно быть заполнено"},
        {"INSERT INTO Проба (Имя, Число) VALUES ('а', 1)", EEngineError::Kind::unique,
         "Строка не сохранена: такое значение поля «Проба.Имя» уже есть"},
        {"INSERT INTO Проба (Имя, Число) VALUES ('б', 0)", EEngineError::Kind::other,
         "Строка не сохранена: значение не прошло проверку базы данных"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // Preparing succeeds for these; a constraint is checked only when the row is written,
            // so the error is expected from execute().
            m_connection.prepare(c.sql)->execute();
            ADD_FAILURE() << "executed";
        } catch (const EEngineError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
            EXPECT_TRUE(error.nativeText().contains(QStringLiteral("constraint failed")))
                << error.nativeText().toStdString();
        }
    }
}

// A page of the teachers' table overwritten: reading it says the file is damaged, in Russian.
TEST_F(SqliteStatementTest, DamagedPageIsToldAsADamagedFile)
{
    // The page is looked up in the schema, as its number depends on how the file was built.
    const qint64 rootPage =
        file()
            .scalar("SELECT rootpage FROM sqlite_schema WHERE name = 'Преподаватель'")
            .toLongLong();
    const qint64 pageSize = file().scalar("PRAGMA page_size").toLongLong();
    {
        // The block closes the file before the reader opens it, so the overwritten bytes are
        // written out by then.
        QFile damaged(file().path());
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page 5 of 4096 bytes would start at 4 * 4096 = 16384.
        damaged.seek((rootPage - 1) * pageSize);
        damaged.write(QByteArray(int(pageSize), '\x5a'));
    }
    // A new connection has no cached copy of the page and must read the damaged one. The schema is
    // on another page and stays intact, so the table is still found.
    const std::unique_ptr<SqliteEngine> reader = SqliteEngine::openReadOnly(file().path());
    try {
        reader->prepare(QStringLiteral("SELECT * FROM Преподаватель"))->fetchAll();
        ADD_FAILURE() << "read";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), EEngineError::Kind::damagedFile);
        EXPECT_EQ(error.message(),
                  QStringLiteral("Файл базы данных «%1» повреждён").arg(file().path()));
        EXPECT_EQ(error.nativeText(), QStringLiteral("database disk image is malformed"));
    }
}

// The fixture's single row for this teacher and the two added here make 3. The second count goes
// through the other connection, so it sees the update only if it was committed.
TEST_P(StatementTest, ExecuteReturnsRowsChanged)
{
    m_db.exec("INSERT INTO Тарвело (Год, Преподаватель) VALUES (2023, ?), (2022, ?)",
              {m_teacher, m_teacher});
    const auto statement =
        m_connection.prepare("UPDATE Тарвело SET Семестр = 1 WHERE Преподаватель = ?");
    statement->bind(1, m_teacher);
    EXPECT_EQ(statement->execute(), 3);
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело WHERE Семестр = 1").toLongLong(), 3);
}

struct CleanedCase {
    const char* raw;
    const char* cleaned;
};

void PrintTo(const CleanedCase& cleaned, std::ostream* out)
{
    *out << '"' << cleaned.raw << '"';
}

class CleanedMessageTest : public ::testing::TestWithParam<CleanedCase> {};

// Only the end of the text is stripped, and blanks, control characters and periods may alternate
// there: "a.b. . ." loses its tail but keeps the inner period. Other punctuation, as in "Стоп!",
// ends the stripping.
TEST_P(CleanedMessageTest, DropsTrailingBlanksControlsAndPeriods)
{
    EXPECT_EQ(EngineMessages::cleaned(QString::fromUtf8(GetParam().raw)),
              QString::fromUtf8(GetParam().cleaned));
}

const CleanedCase cleanedCases[] = {
    {"database is locked", "database is locked"},
    {"Ошибка.", "Ошибка"},
    {"Ошибка. \r\n\t", "Ошибка"},
    {"Ошибка...\x01", "Ошибка"},
    {"a.b. . .", "a.b"},
    {"Стоп!", "Стоп!"},
    {" . ", ""},
};

INSTANTIATE_TEST_SUITE_P(Engine, CleanedMessageTest, ::testing::ValuesIn(cleanedCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
