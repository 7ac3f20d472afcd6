// newdb --postgresql as an administrator runs it: the tables made in an empty database, demo
// rows, a department's database file moved to the server exactly, and all or nothing.

#include "EngineError.h"
#include "NewDbRun.h"
#include "PostgresConnection.h"
#include "PostgresStatement.h"
#include "RunProgram.h"
#include "TempDatabase.h"
#include "TempServerDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each query names its columns and sorts by key, so the rows come back in a fixed shape and order
// and whole lists can be compared with ==. The same text runs on the file and on the server.
const char* const tableContents[] = {
    "SELECT Код, ФИО FROM Преподаватель ORDER BY Код",
    "SELECT Код, Дисциплина, Часы FROM Дисциплина ORDER BY Код",
    "SELECT Код, Год, Семестр, Дисциплина, Преподаватель, Проведено FROM Тарвело ORDER BY Код",
};

// What newdb --from prints once the rows have arrived on the server.
QString copiedReport(const TempDatabase& file, const TempServerDatabase& server, int teachers,
                     int disciplines, int loadRows)
{
    // Both names go in through one arg call, so a "%2" inside the path would not be taken for the
    // place of the database name. The three counts then fill %3, %4 and %5 in that order.
    return QStringLiteral("Из файла «%1» в базу данных «%2» перенесены строки:\n"
                          "  Преподаватель: %3\n"
                          "  Дисциплина: %4\n"
                          "  Тарвело: %5\n")
        .arg(file.path(), server.name())
        .arg(teachers)
        .arg(disciplines)
        .arg(loadRows);
}

std::vector<QVariantList> fileRows(const TempDatabase& file, const char* sql)
{
    return file.rows(QString::fromUtf8(sql));
}

// Each test gets a fixture of its own and so a fresh server database. Tests that run newdb several
// times with success make a further database for each run, because newdb refuses one that already
// has tables.
class NewDbServerTest : public ::testing::Test {
protected:
    QStringList tables() const
    {
        // Only the public schema is read, which leaves out the server's own catalogue tables. The
        // names come sorted, so the expected lists are written in alphabetical order.
        QStringList names;
        for (const QVariantList& row :
             m_server.rows("SELECT table_name FROM information_schema.tables "
                           "WHERE table_schema = 'public' ORDER BY table_name"))
            names << row[0].toString();
        return names;
    }

    TempServerDatabase m_server{false};
};

TEST_F(NewDbServerTest, MakesTheTablesAndTheUsersRoleWithRowRightsOnly)
{
    const ProgramRun run = newdb({"--postgresql", m_server.conninfo()});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(tables(), (QStringList{"Дисциплина", "Преподаватель", "Тарвело"}));
    for (const char* sql : tableContents)
        EXPECT_TRUE(m_server.rows(QString::fromUtf8(sql)).empty()) << sql;

    // Three tables by four rights give twelve rows, built in the order that the query sorts them.
    // Comparing the whole list also proves that no further right, such as TRUNCATE or REFERENCES,
    // was granted.
    std::vector<QVariantList> expected;
    for (const char* table : {"Дисциплина", "Преподаватель", "Тарвело"}) {
        for (const char* privilege : {"DELETE", "INSERT", "SELECT", "UPDATE"})
            expected.push_back({QString::fromUtf8(table), QString::fromUtf8(privilege)});
    }
    EXPECT_EQ(m_server.rows("SELECT table_name::text, privilege_type::text FROM "
                            "information_schema.role_table_grants "
                            "WHERE grantee = 'tarvelo_users' ORDER BY 1, 2"),
              expected);
    // An insert that leaves out the key calls nextval on the table's sequence, for which USAGE is
    // enough. Without it the role could not add a row even with INSERT on the table. The cast to
    // integer turns the boolean answer into 1 or 0.
    for (const char* sequence :
         {"Преподаватель_Код_seq", "Дисциплина_Код_seq", "Тарвело_Код_seq"}) {
        EXPECT_EQ(
            m_server
                .scalar("SELECT has_sequence_privilege('tarvelo_users', $1, 'USAGE')::integer",
                        {QString::fromUtf8(sequence)})
                .toLongLong(),
            1)
            << sequence;
        // UPDATE on a sequence would allow setval, with which a user could move the counter back
        // onto keys already taken.
        EXPECT_EQ(
            m_server
                .scalar("SELECT has_sequence_privilege('tarvelo_users', $1, 'UPDATE')::integer",
                        {QString::fromUtf8(sequence)})
                .toLongLong(),
            0)
            << sequence;
    }
    // CREATE on a database is the right to make new schemas in it.
    EXPECT_EQ(m_server
                  .scalar("SELECT has_database_privilege('tarvelo_users', current_database(), "
                          "'CREATE')::integer")
                  .toLongLong(),
              0);

    // A person's login role in the group writes rows through the program and can do nothing else.
    m_server.exec("CREATE ROLE методист LOGIN IN ROLE tarvelo_users");
    PostgresConnection person(m_server.conninfo(QStringLiteral("методист")));
    PostgresStatement insert(
        person, QStringLiteral("INSERT INTO Преподаватель (ФИО) VALUES (:name) RETURNING Код"));
    insert.bind(QStringLiteral(":name"), QStringLiteral("Новикова Анна"));
    // The table is still empty, so the first key from the sequence is 1. Getting it back shows
    // that the table right and the sequence right work together for a member of the group.
    EXPECT_EQ(insert.query().rows.at(0).at(0).toLongLong(), 1);
    // These need ownership of the table, the right to create in the schema, TRUNCATE on the table
    // or UPDATE on the sequence, and a member of the group must have none of them.
    for (const char* refused :
         {"CREATE TABLE Отчёт (Код INTEGER)", "TRUNCATE Тарвело", "DROP TABLE Тарвело",
          "ALTER TABLE Тарвело ADD COLUMN Примечание TEXT",
          "SELECT setval('\"Тарвело_Код_seq\"', 1000)"}) {
        try {
            PostgresStatement(person, QString::fromUtf8(refused)).execute();
            ADD_FAILURE() << "allowed: " << refused;
        } catch (const EEngineError& error) {
            // The message has to name the refused role, so an error that says nothing of it does
            // not pass for a refusal.
            EXPECT_TRUE(error.message().contains(QStringLiteral("«методист»")))
                << error.message().toStdString();
        }
    }
    // Roles belong to the whole server and outlive this database, so one left behind would make
    // CREATE ROLE fail in the next run. DROP OWNED goes first because a role that still holds
    // rights or objects cannot be dropped.
    m_server.exec("DROP OWNED BY методист; DROP ROLE методист");
}

TEST_F(NewDbServerTest, DemoRowsAreThoseOfADemoFile)
{
    QTemporaryDir folder;
    const QString demoFile = folder.filePath(QStringLiteral("db.mdb"));
    ASSERT_EQ(newdb({demoFile, "--demo"}).exitCode, 0);
    const ProgramRun run = newdb({"--postgresql", m_server.conninfo(), "--demo"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    // This database only lends its connection for reading the demo file, which is attached under
    // the name "demo". Its own tables have the same names, so an unqualified query would read
    // those instead.
    TempDatabase reader(TempDatabase::Schema::ours, QStringLiteral("unused.mdb"));
    reader.exec(QStringLiteral("ATTACH DATABASE ? AS demo"), {demoFile});
    for (const char* sql : tableContents) {
        // "FROM Преподаватель" becomes "FROM demo.Преподаватель". Each query has "FROM " just
        // once, so nothing else changes.
        const QString fromDemo =
            QString::fromUtf8(sql).replace(QStringLiteral("FROM "), QStringLiteral("FROM demo."));
        const std::vector<QVariantList> expected = reader.rows(fromDemo);
        // The lower bound keeps the comparison from passing with two empty lists.
        EXPECT_GE(expected.size(), 12u) << sql;
        EXPECT_EQ(m_server.rows(QString::fromUtf8(sql)), expected) << sql;
    }
}

// A department's file with every kind of value: keys with gaps, empty values in every column that
// may be empty, Cyrillic and a character outside the Basic Multilingual Plane, names as long as
// their column, and the characters that the copy's text format escapes (tab, line breaks, a
// backslash, the text "\N", an empty text that is not NULL).
TEST_F(NewDbServerTest, FromAFileCopiesEveryRowExactlyAndNewKeysFollowTheLargest)
{
    TempDatabase file;
    // 254 letters and one more make 255 characters but 510 bytes in UTF-8, so a limit counted in
    // bytes would show up here.
    const QString longName = QString(254, QChar(0x0429)) + QStringLiteral("ё");
    // The keys are deliberately not inserted in ascending order: 57 is the largest, yet 54 comes
    // last. The bound values go to keys 10 and 56.
    file.exec("INSERT INTO Преподаватель (Код, ФИО) VALUES (4, 'Иванов Пётр Сергеевич'), (9, "
              "NULL), (10, ?), (57, '😀 Ёлкин'), (56, ?), (55, '\\N'), (54, '')",
              {longName, QStringLiteral("Таб\tи\\косая\nчерта\rв имени")});
    file.exec("INSERT INTO Дисциплина (Код, Дисциплина, Часы) VALUES (2, 'Алгебра', 72), (3, NULL, "
              "NULL), (88, ?, 0)",
              {longName});
    // Every discipline and teacher named here exists above, as the server checks these references.
    // Row 5 has nothing but its key.
    file.exec(
        "INSERT INTO Тарвело (Код, Год, Семестр, Дисциплина, Преподаватель, Проведено) VALUES "
        "(1, 2024, 1, 2, 4, 30), (5, NULL, NULL, NULL, NULL, NULL), (6, 2025, 2, 88, 10, -3), "
        "(301, 2023, 1, 3, 57, 0)");

    const ProgramRun run = newdb({"--postgresql", m_server.conninfo(), "--from", file.path()});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, copiedReport(file, m_server, 7, 3, 4));
    for (const char* sql : tableContents)
        EXPECT_EQ(m_server.rows(QString::fromUtf8(sql)), fileRows(file, sql)) << sql;
    // The server counts characters here, so 255 shows that the long name arrived uncut.
    EXPECT_EQ(m_server.scalar("SELECT length(ФИО) FROM Преподаватель WHERE Код = 10").toLongLong(),
              255);

    // Rows copied with their own keys do not advance a sequence, so newdb has to set it itself.
    // The largest keys are 57, 88 and 301, hence 58, 89 and 302; a sequence left at its start
    // would give 1, which a load row already has.
    EXPECT_EQ(m_server.insert("INSERT INTO Преподаватель (ФИО) VALUES ('Новый') RETURNING Код"),
              58);
    EXPECT_EQ(m_server.insert("INSERT INTO Дисциплина (Дисциплина) VALUES ('Новая') RETURNING Код"),
              89);
    EXPECT_EQ(m_server.insert("INSERT INTO Тарвело (Год) VALUES (2026) RETURNING Код"), 302);
}

// Our schema and the bare tables (no foreign keys, no indexes) alike.
TEST_F(NewDbServerTest, FromAnEmptyFileMakesEmptyTablesWhoseKeysStartAtOne)
{
    for (const TempDatabase::Schema schema :
         {TempDatabase::Schema::ours, TempDatabase::Schema::bare}) {
        TempServerDatabase server(false);
        TempDatabase file(schema);
        const ProgramRun run = newdb({"--postgresql", server.conninfo(), "--from", file.path()});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.output, copiedReport(file, server, 0, 0, 0));
        // There is no largest key to follow here, so the first row must get 1.
        EXPECT_EQ(server.insert("INSERT INTO Тарвело (Год) VALUES (2026) RETURNING Код"), 1);
    }
}

// Only a move from a file reports rows; new tables, empty or with demo rows, are made silently.
TEST_F(NewDbServerTest, WithoutAFileNothingIsReported)
{
    for (const QStringList& options : {QStringList{}, QStringList{"--demo"}}) {
        TempServerDatabase server(false);
        const ProgramRun run = newdb(QStringList{"--postgresql", server.conninfo()} + options);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.output, QString()) << options.join(' ').toStdString();
    }
}

// A row the server cannot take ends the whole move: no table, no row is left on the server.
TEST_F(NewDbServerTest, FileTheServerCannotTakeWholeLeavesNothing)
{
    // The file accepts all four arrangements, since SQLite keeps text in a number column and
    // enforces no length. The name case has 256 characters, one more than fits. In the first case
    // the teacher row is valid and must vanish together with the bad load row.
    const struct {
        const char* name;
        const char* arrange;
        const char* message;
    } cases[] = {
        {"load row of a missing discipline",
         "INSERT INTO Преподаватель (ФИО) VALUES ('А'); INSERT INTO Тарвело (Дисциплина, "
         "Преподаватель) VALUES (77, 1)",
         "«Дисциплина», которой не существует"},
        {"text in a number column",
         "INSERT INTO Дисциплина (Дисциплина, Часы) VALUES ('Физика', 'много')",
         "значение не подходит к типу столбца"},
        {"a name longer than its column",
         "INSERT INTO Преподаватель (ФИО) VALUES (printf('%.256c', 'Ж'))",
         "значение длиннее, чем вмещает столбец"},
        {"a column the server has not", "ALTER TABLE Тарвело ADD COLUMN Аудитория TEXT",
         "Аудитория"},
    };
    for (const auto& test : cases) {
        TempServerDatabase server(false);
        TempDatabase file;
        file.exec(QString::fromUtf8(test.arrange));
        const ProgramRun run = newdb({"--postgresql", server.conninfo(), "--from", file.path()});
        EXPECT_EQ(run.exitCode, 1) << test.name;
        EXPECT_EQ(run.output, QString()) << test.name;
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(test.message)))
            << test.name << ": " << run.errors.toStdString();
        // Counting tables is enough, because without a table there can be no rows either.
        EXPECT_EQ(
            server
                .scalar(
                    "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'")
                .toLongLong(),
            0)
            << test.name;
    }
}

// A single table that newdb does not know is enough for it to refuse. The error names that table,
// and both the table and its row stay as they were.
TEST_F(NewDbServerTest, DatabaseWithTablesIsLeftAsItIs)
{
    m_server.exec("CREATE TABLE Журнал (Запись TEXT); INSERT INTO Журнал VALUES ('чьи-то данные')");
    const ProgramRun run = newdb({"--postgresql", m_server.conninfo(), "--demo"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Журнал"))) << run.errors.toStdString();
    EXPECT_EQ(tables(), QStringList{"Журнал"});
    EXPECT_EQ(m_server.scalar("SELECT Запись FROM Журнал").toString(),
              QStringLiteral("чьи-то данные"));
}

// Exit code 2 means that the arguments make no sense together, while 1 means that a well-formed
// command failed.
TEST_F(NewDbServerTest, WrongUseSaysHowToUseIt)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("нет.mdb"));
    // In turn: no connection text, no file after --from, two sources of rows at once, --from
    // without a server, and a file name beside a server.
    for (const QStringList& arguments :
         {QStringList{"--postgresql"}, QStringList{"--postgresql", m_server.conninfo(), "--from"},
          QStringList{"--postgresql", m_server.conninfo(), "--demo", "--from", missing},
          QStringList{"--from", missing, "db.mdb"},
          QStringList{"--postgresql", m_server.conninfo(), "db.mdb"}}) {
        const ProgramRun run = newdb(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("--postgresql")))
            << run.errors.toStdString();
    }
    // These arguments are well formed, so the missing file is a failure of the work itself and its
    // path must appear in the error.
    const ProgramRun run = newdb({"--postgresql", m_server.conninfo(), "--from", missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(missing)) << run.errors.toStdString();
    // The check comes last so that it covers all the runs above, both the misused ones and the
    // failed one.
    EXPECT_TRUE(tables().isEmpty());
}

} // namespace
