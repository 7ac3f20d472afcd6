// Statements on the server: the program's own statements give the same columns and rows as on
// the embedded engine; parameters are always values; column descriptions follow the table.

#include "BusyWait.h"
#include "EngineError.h"
#include "PostgresFixture.h"
#include "SocketProxy.h"
#include "TADOConnection.h"
#include "TempDatabase.h"

#include <algorithm>
#include <functional>

namespace {

// The same rows in both engines, keys included: gaps, empty values, Cyrillic, a name as long as
// its column, names that differ only in case, and a load row without a discipline.
void arrangeSameRows(const TempDatabase& file, const TempServerDatabase& server)
{
    const QString longName = QString(255, QChar(0x0416));
    const QVariantList teachers[] = {{3, "Иванов Пётр Сергеевич"},
                                     {7, "ёлкин Олег"},
                                     {8, "Ёлкин Олег"},
                                     {9, QVariant()},
                                     {12, longName},
                                     {40, "Ivanov Ivan"}};
    const QVariantList disciplines[] = {
        {2, "Алгебра", 72}, {5, "История", QVariant()}, {6, longName, 144}};
    const QVariantList loads[] = {{1, 2024, 1, 2, 3, 30},
                                  {4, 2023, QVariant(), 5, 3, QVariant()},
                                  {9, QVariant(), 2, 6, 3, 200},
                                  {10, 2024, 2, QVariant(), 3, 4},
                                  {11, 2025, 1, 2, 12, 0}};
    for (const QVariantList& row : teachers) {
        file.exec("INSERT INTO Преподаватель (Код, ФИО) VALUES (?, ?)", row);
        server.exec("INSERT INTO Преподаватель (Код, ФИО) OVERRIDING SYSTEM VALUE VALUES ($1, $2)",
                    row);
    }
    for (const QVariantList& row : disciplines) {
        file.exec("INSERT INTO Дисциплина (Код, Дисциплина, Часы) VALUES (?, ?, ?)", row);
        server.exec("INSERT INTO Дисциплина (Код, Дисциплина, Часы) OVERRIDING SYSTEM VALUE VALUES "
                    "($1, $2, $3)",
                    row);
    }
    for (const QVariantList& row : loads) {
        file.exec("INSERT INTO Тарвело (Код, Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  row);
        server.exec("INSERT INTO Тарвело (Код, Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                    "OVERRIDING SYSTEM VALUE VALUES ($1, $2, $3, $4, $5, $6)",
                    row);
    }
}

struct SameStatement {
    const char* name;
    const char* sql;
    const char* pattern; // bound to :pattern when the statement has it
    bool ordered; // else the rows are compared in key order: the engines may list them apart
};

void PrintTo(const SameStatement& statement, std::ostream* out)
{
    *out << statement.name;
}

const SameStatement sameStatements[] = {
    {"Teachers", "SELECT Преподаватель.*\r\nFROM Преподаватель\r\nORDER BY Преподаватель.ФИО;",
     nullptr, true},
    {"Disciplines", "SELECT Дисциплина.*\r\nFROM Дисциплина\r\nORDER BY Дисциплина.Дисциплина;",
     nullptr, true},
    {"LoadOfATeacher",
     "SELECT Тарвело.*, Дисциплина.Часы \r\nFROM Тарвело LEFT JOIN Дисциплина ON \r\n"
     "Дисциплина.Код = Тарвело.Дисциплина \r\nWHERE Преподаватель=3",
     nullptr, false},
    {"LoadInnerJoin",
     "SELECT Тарвело.*, Дисциплина.Часы \r\nFROM Дисциплина INNER JOIN Тарвело ON \r\n"
     "Дисциплина.Код = Тарвело.Дисциплина \r\nWHERE Преподаватель=3",
     nullptr, false},
    {"Search",
     "SELECT Преподаватель.*\r\nFROM Преподаватель\r\nWHERE Преподаватель.ФИО LIKE :pattern\r\n"
     "ORDER BY Преподаватель.ФИО;",
     "%ЁЛК%", true},
    {"EmptyValuesFirstUpLastDown", "SELECT * FROM Дисциплина ORDER BY Часы DESC, Дисциплина",
     nullptr, true},
    {"EmptyValuesFirstInsideAWindow",
     "SELECT Код, (SELECT count(*) FROM Тарвело AS t WHERE t.Семестр IS NULL) AS Пустых, "
     "row_number() OVER (ORDER BY Семестр, Код) AS Номер FROM Тарвело ORDER BY Семестр DESC, Код "
     "LIMIT 4",
     nullptr, true},
    {"SearchEverything",
     "SELECT Преподаватель.*\r\nFROM Преподаватель\r\nWHERE Преподаватель.ФИО LIKE :pattern\r\n"
     "ORDER BY Преподаватель.ФИО;",
     "%%", true},
};

class SameResultsTest : public ::testing::TestWithParam<SameStatement> {
protected:
    TempDatabase m_file;
    TempServerDatabase m_server;
};

void sortByKey(std::vector<RowValues>& rows)
{
    std::sort(rows.begin(), rows.end(), [](const RowValues& a, const RowValues& b) {
        return a[0].toLongLong() < b[0].toLongLong();
    });
}

TEST_P(SameResultsTest, ServerGivesTheColumnsAndRowsOfTheFile)
{
    const SameStatement& test = GetParam();
    arrangeSameRows(m_file, m_server);

    TADOConnection fileConnection;
    fileConnection.ConnectionString = m_file.connectionString();
    const auto fileStatement = fileConnection.prepare(QString::fromUtf8(test.sql));
    PostgresConnection serverConnection(m_server.conninfo());
    PostgresStatement serverStatement(serverConnection, QString::fromUtf8(test.sql));
    if (test.pattern) {
        fileStatement->bind(QStringLiteral(":pattern"), QString::fromUtf8(test.pattern));
        serverStatement.bind(QStringLiteral(":pattern"), QString::fromUtf8(test.pattern));
    }
    const std::vector<ColumnInfo> fileColumns = fileStatement->columns();
    std::vector<RowValues> fileRows = fileStatement->fetchAll();
    ResultSet server = serverStatement.query();
    ASSERT_FALSE(fileRows.empty());
    if (!test.ordered) {
        sortByKey(fileRows);
        sortByKey(server.rows);
    }

    ASSERT_EQ(server.columns.size(), fileColumns.size());
    for (size_t i = 0; i < fileColumns.size(); ++i) {
        const ColumnInfo& expected = fileColumns[i];
        const ColumnInfo& actual = server.columns[i];
        const std::string column = expected.name.toStdString();
        EXPECT_EQ(actual.name, expected.name);
        EXPECT_EQ(actual.declaredType, expected.declaredType) << column;
        EXPECT_EQ(actual.type, expected.type) << column;
        EXPECT_EQ(actual.size, expected.size) << column;
        EXPECT_EQ(actual.baseTable, expected.baseTable) << column;
        EXPECT_EQ(actual.baseColumn, expected.baseColumn) << column;
        EXPECT_EQ(actual.primaryKey, expected.primaryKey) << column;
        EXPECT_EQ(actual.autoIncrement, expected.autoIncrement) << column;
        EXPECT_EQ(actual.updatable, expected.updatable) << column;
    }
    EXPECT_EQ(server.rows, fileRows);
}

INSTANTIATE_TEST_SUITE_P(Statements, SameResultsTest, ::testing::ValuesIn(sameStatements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostgresFixture, ColumnsNameTheirBaseTableAndColumn)
{
    const ResultSet result =
        read("SELECT Тарвело.Код, Тарвело.Год AS Год_занятий, Дисциплина.Часы, count(*) OVER () AS "
             "Всего "
             "FROM Тарвело JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина");
    ASSERT_EQ(result.columns.size(), 4u);
    const struct {
        const char* table;
        const char* column;
        TFieldType type;
        bool key;
    } expected[] = {
        {"Тарвело", "Код", TFieldType::ftAutoInc, true},
        {"Тарвело", "Год", TFieldType::ftInteger, false},
        {"Дисциплина", "Часы", TFieldType::ftInteger, false},
        {"", "", TFieldType::ftUnknown, false},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ColumnInfo& column = result.columns[i];
        EXPECT_EQ(column.baseTable, QString::fromUtf8(expected[i].table)) << i;
        EXPECT_EQ(column.baseColumn, QString::fromUtf8(expected[i].column)) << i;
        EXPECT_EQ(column.type, expected[i].type) << i;
        EXPECT_EQ(column.primaryKey, expected[i].key) << i;
        EXPECT_EQ(column.updatable, expected[i].table[0] != '\0') << i;
    }
    EXPECT_EQ(result.columns[1].name, QStringLiteral("Год_занятий"));
    EXPECT_EQ(result.rows, (std::vector<RowValues>{{m_load, 2024, 72, 1}}));
}

// Another program adds a column between two runs of one statement: the second run describes the
// new column, with its values, and the described types always fit the values.
TEST_F(PostgresFixture, ColumnAddedByAnotherProgramIsDescribedAtTheNextRun)
{
    PostgresStatement statement(m_connection, QStringLiteral("SELECT * FROM Дисциплина"));
    ASSERT_EQ(statement.query().columns.size(), 3u);
    m_db.exec("ALTER TABLE Дисциплина ADD COLUMN Кафедра VARCHAR(40) DEFAULT 'Математики'");
    const ResultSet after = statement.query();
    ASSERT_EQ(after.columns.size(), 4u);
    EXPECT_EQ(after.columns[3].baseColumn, QStringLiteral("Кафедра"));
    EXPECT_EQ(after.columns[3].size, 40);
    EXPECT_EQ(after.rows.at(0).at(3).toString(), QStringLiteral("Математики"));
}

// A new session's settings go with its first request, yet apart from it: a first request that
// fails, or a first transaction rolled back, takes none of them with it, and the session goes on
// waiting no longer than a busy file would for another session's lock.
TEST_F(PostgresFixture, SessionSetUpOutlivesAFailingFirstRequest)
{
    const struct {
        const char* name;
        std::function<void(PostgresConnection&)> first;
    } cases[] = {
        {"a failing statement",
         [](PostgresConnection& connection) {
             EXPECT_THROW(PostgresStatement(connection, QStringLiteral("SELECT 1 / 0")).query(),
                          EEngineError);
         }},
        {"a transaction rolled back",
         [&](PostgresConnection& connection) {
             connection.beginWithNextStatement();
             PostgresStatement write(connection,
                                     QStringLiteral("UPDATE Тарвело SET Проведено = 31"));
             EXPECT_EQ(write.execute(), 1);
             connection.rollBack();
         }},
    };
    for (const auto& test : cases) {
        PostgresConnection connection(m_db.conninfo());
        test.first(connection);
        PostgresStatement setting(
            connection,
            QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'lock_timeout'"));
        EXPECT_EQ(setting.query().rows.at(0).at(0).toString(), QString::number(BusyWait::timeoutMs))
            << test.name;
    }
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 30);
}

TEST_F(PostgresFixture, NamedParameterUsedTwiceIsOneValue)
{
    const ResultSet result =
        read("SELECT :год::integer + 1, :год, ':год', Код FROM Тарвело WHERE Год = :год",
             {{":год", 2024}});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].toLongLong(), 2025);
    EXPECT_EQ(result.rows[0][2].toString(), QStringLiteral(":год"));
    EXPECT_EQ(result.rows[0][3].toLongLong(), m_load);
}

TEST_F(PostgresFixture, UnknownParameterNameIsRefused)
{
    PostgresStatement statement(m_connection,
                                QStringLiteral("SELECT * FROM Преподаватель WHERE ФИО = :name"));
    try {
        statement.bind(QStringLiteral(":nmae"), QStringLiteral("x"));
        FAIL() << "bound";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral(":nmae")))
            << error.message().toStdString();
    }
}

// A value that would end the string literal and add a condition, or a statement, stays a value.
TEST_F(PostgresFixture, BoundValuesCannotChangeTheStatement)
{
    const char* hostile[] = {"%' OR '1'='1", "%'; DELETE FROM Тарвело; --",
                             "\" OR 1=1 --", "%') OR ('1'='1",
                             "$1",           "\\'; DROP TABLE Тарвело; --"};
    for (const char* value : hostile) {
        EXPECT_TRUE(read("SELECT * FROM Преподаватель WHERE ФИО LIKE :p",
                         {{":p", QString::fromUtf8(value)}})
                        .rows.empty())
            << value;
        PostgresStatement byPosition(m_connection,
                                     QStringLiteral("SELECT * FROM Преподаватель WHERE ФИО = ?"));
        byPosition.bind(1, QString::fromUtf8(value));
        EXPECT_TRUE(byPosition.query().rows.empty()) << value;
    }
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело").toLongLong(), 1);
}

TEST_F(PostgresFixture, ValuesComeBackAsTheEmbeddedEngineGivesThem)
{
    const ResultSet result =
        read("SELECT Код, ФИО, NULL::integer, 2.5::float8, true, 'ß😀'::text FROM Преподаватель");
    ASSERT_EQ(result.rows.size(), 1u);
    const RowValues& row = result.rows[0];
    EXPECT_EQ(row[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(row[1], QVariant(QStringLiteral("Иванов Пётр Сергеевич")));
    EXPECT_FALSE(row[2].isValid());
    EXPECT_EQ(row[3], QVariant(2.5));
    EXPECT_EQ(row[4], QVariant(qint64(1)));
    EXPECT_EQ(row[5], QVariant(QStringLiteral("ß😀")));
}

TEST_F(PostgresFixture, WritesReportTheRowsTheyChanged)
{
    PostgresStatement update(m_connection,
                             QStringLiteral("UPDATE Тарвело SET Проведено = :p WHERE Код = :k AND "
                                            "Семестр IS NOT DISTINCT FROM :s"));
    update.bind(QStringLiteral(":p"), 31);
    update.bind(QStringLiteral(":k"), m_load);
    update.bind(QStringLiteral(":s"), QVariant());
    EXPECT_EQ(update.execute(), 1);
    update.bind(QStringLiteral(":s"), 1);
    EXPECT_EQ(update.execute(), 0);
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 31);
}

// A write sent with its commit in one request: the server sends the write's answer and the
// transaction's id before it commits, and then tells how the transaction ended. A write that
// fails takes its transaction with it; a commit that the server refuses (here a deferred check)
// is the commit's error, not the write's. Either way nothing is stored, no transaction stays
// open, and the session goes on.
TEST_F(PostgresFixture, WriteCommittedWithItsRequestTellsHowItsTransactionEnded)
{
    m_db.exec(QStringLiteral(
        "CREATE FUNCTION refuse_over_100() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
        "NEW.Проведено > 100 THEN RAISE EXCEPTION 'больше ста часов'; END IF; RETURN NULL; END $$; "
        "CREATE CONSTRAINT TRIGGER refuse_over_100 AFTER UPDATE ON Тарвело DEFERRABLE INITIALLY "
        "DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_over_100()"));
    read(QStringLiteral("SELECT 1")); // the session is set up: its first write is no exception
    const struct {
        const char* name;
        const char* conducted;
        bool writes;
        const char* commitError; // empty when the commit goes through
        qint64 stored;
    } cases[] = {
        {"a write that goes through", "31", true, "", 31},
        {"a write that fails", "1 / 0", false, "", 31},
        {"a commit that the server refuses", "101", true, "больше ста часов", 31},
        {"the session after a refused commit", "32", true, "", 32},
    };
    for (const auto& test : cases) {
        m_connection.commitWithNextStatement();
        PostgresStatement update(m_connection,
                                 QStringLiteral("UPDATE Тарвело SET Проведено = %1 WHERE Код = ?")
                                     .arg(QLatin1String(test.conducted)));
        update.bind(1, m_load);
        if (test.writes) {
            EXPECT_EQ(update.execute(), 1) << test.name;
            EXPECT_FALSE(m_connection.transactionId().isEmpty()) << test.name;
        } else {
            EXPECT_THROW(update.execute(), EEngineError) << test.name;
        }
        EXPECT_FALSE(m_connection.inTransaction()) << test.name;
        if (*test.commitError) {
            try {
                m_connection.commit();
                ADD_FAILURE() << test.name << ": the refused commit was taken";
            } catch (const EEngineError& error) {
                EXPECT_TRUE(error.message().contains(QString::fromUtf8(test.commitError)))
                    << test.name << ": " << error.message().toStdString();
            }
        } else {
            EXPECT_EQ(m_connection.commit(), PostgresConnection::CommitAnswer::received)
                << test.name;
        }
        EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), test.stored)
            << test.name;
    }
    // What a write gives back is its own, whatever it is sent with; one that finds no row has
    // no number to give, and nothing to commit.
    m_connection.commitWithNextStatement();
    PostgresStatement returning(
        m_connection, QStringLiteral("UPDATE Тарвело SET Проведено = 33 WHERE Код = ? -- a note\n"
                                     "RETURNING Проведено, Код"));
    returning.bind(1, m_load);
    EXPECT_EQ(returning.fetchAll(), std::vector<RowValues>({{qint64(33), m_load}}));
    EXPECT_EQ(returning.columns().size(), 2u);
    EXPECT_FALSE(m_connection.transactionId().isEmpty());
    EXPECT_EQ(m_connection.commit(), PostgresConnection::CommitAnswer::received);
    m_connection.commitWithNextStatement();
    PostgresStatement none(m_connection, QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"));
    none.bind(1, m_load + 1);
    EXPECT_EQ(none.execute(), 0);
    EXPECT_TRUE(m_connection.transactionId().isEmpty());
    EXPECT_EQ(m_connection.commit(), PostgresConnection::CommitAnswer::received);
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело WHERE Проведено = 33").toLongLong(), 1);
}

// A write sent with its commit is parsed once in its session and sent by name after: as often
// as it is sent, and whatever became of its name in between, it writes and answers as the first
// time. Another program changing the type of a column it returns, the name dropped from the
// session, the session made anew each make it parsed again; a parse that fails says why.
TEST_F(PostgresFixture, WriteCommittedWithItsRequestIsParsedOnceInItsSession)
{
    const auto write = [&](const QString& sql, const QVariant& conducted) {
        m_connection.commitWithNextStatement();
        PostgresStatement update(m_connection, sql);
        update.bind(1, conducted);
        update.bind(2, m_load);
        const std::vector<RowValues> rows = update.fetchAll();
        EXPECT_EQ(m_connection.commit(), PostgresConnection::CommitAnswer::received);
        return rows;
    };
    const auto namesInSession = [&] {
        return read(QStringLiteral("SELECT count(*) FROM pg_prepared_statements"))
            .rows.front()[0]
            .toLongLong();
    };
    const QString sql =
        QStringLiteral("UPDATE Тарвело SET Проведено = ? WHERE Код = ? RETURNING Проведено");
    const struct {
        const char* name;
        std::function<void()> between;
        qint64 names; // in the session after the write
    } cases[] = {
        {"the first write", [] {}, 1},
        {"the same write again", [] {}, 1},
        {"a column it returns changed its type",
         [&] { m_db.exec("ALTER TABLE Тарвело ALTER COLUMN Проведено TYPE bigint"); }, 2},
        {"its name dropped from the session",
         [&] { PostgresStatement(m_connection, QStringLiteral("DEALLOCATE ALL")).execute(); }, 1},
        {"the session made anew",
         [&] {
             m_db.exec("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE "
                       "datname = current_database() AND pid <> pg_backend_pid()");
             read(QStringLiteral("SELECT 1")); // its first write is no exception
         },
         1},
    };
    read(QStringLiteral("SELECT 1")); // the session is set up: its first write is no exception
    qint64 conducted = 40;
    for (const auto& test : cases) {
        test.between();
        ++conducted;
        EXPECT_EQ(write(sql, conducted), std::vector<RowValues>({{conducted}})) << test.name;
        EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), conducted)
            << test.name;
        EXPECT_EQ(namesInSession(), test.names) << test.name;
    }
    // Values of other types make other statements of the same text: a real, which the server
    // rounds into the integer column, would not pass for an integer.
    EXPECT_EQ(write(sql, QVariant()), std::vector<RowValues>({{QVariant()}}));
    EXPECT_EQ(write(sql, 49.75), std::vector<RowValues>({{qint64(50)}}));
    EXPECT_EQ(namesInSession(), 3);
    try {
        write(QStringLiteral("UPDATE Тарвело SET Нет_такого = ? WHERE Код = ?"), 1);
        ADD_FAILURE() << "a write of a column that is not there was taken";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Нет_такого"), Qt::CaseInsensitive))
            << error.message().toStdString();
    }
    EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), 50);
}

// The same request when the connection breaks around its commit: the write's answer and the
// transaction's number come before the commit runs, so that a lost answer of the commit alone
// leaves the number to ask about; with every answer lost the program has neither (the commit
// happened all the same); a commit that never reached the server stores nothing.
TEST_F(PostgresFixture, WriteCommittedWithItsRequestIsAnsweredBeforeItsCommit)
{
    const struct {
        const char* name;
        void (SocketProxy::*cut)();
        bool answered;
        qint64 stored;
    } cases[] = {
        {"the commit's answer lost", &SocketProxy::cutAfterNextCommit, true, 31},
        {"every answer lost", &SocketProxy::loseEveryAnswerOfNextCommit, false, 32},
        {"the commit never sent", &SocketProxy::cutBeforeNextCommit, false, 32},
    };
    qint64 conducted = 30;
    for (const auto& test : cases) {
        SocketProxy proxy;
        PostgresConnection connection(proxy.conninfo(m_db.name()));
        PostgresStatement(connection, QStringLiteral("SELECT 1")).query();
        (proxy.*test.cut)();
        connection.commitWithNextStatement();
        PostgresStatement update(connection,
                                 QStringLiteral("UPDATE Тарвело SET Проведено = ? WHERE Код = ?"));
        update.bind(1, ++conducted);
        update.bind(2, m_load);
        if (test.answered) {
            EXPECT_EQ(update.execute(), 1) << test.name;
            EXPECT_FALSE(connection.transactionId().isEmpty()) << test.name;
            EXPECT_EQ(connection.commit(), PostgresConnection::CommitAnswer::lost) << test.name;
        } else {
            try {
                update.execute();
                ADD_FAILURE() << test.name << ": the write was answered";
            } catch (const EEngineError& error) {
                EXPECT_EQ(error.kind(), EEngineError::Kind::commitInDoubt)
                    << test.name << ": " << error.message().toStdString();
            }
            EXPECT_TRUE(connection.transactionId().isEmpty()) << test.name;
        }
        EXPECT_EQ(proxy.cuts(), 1) << test.name;
        EXPECT_EQ(m_db.scalar("SELECT Проведено FROM Тарвело").toLongLong(), test.stored)
            << test.name;
    }
}

} // namespace
