// The server's refusals and a server out of reach, in the user's words: which server, which
// socket or port, why; a refused login names the password file; keys and empty values refused
// as on the embedded engine, with the same result codes.

#include "PostgresMessages.h"
#include "EngineMessages.h"
#include "PostgresFixture.h"
#include "PostgresServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <thread>

namespace {

// One row of the table below. The name ends up in the generated test's name, so it must be unique
// and hold just ASCII letters, digits or underscores, as googletest demands. The texts are plain
// pointers, so what they point to must outlive the tests.
struct Refusal {
    const char* name;
    const char* sql;
    const char* text; // the message, or a part of it
    EEngineError::Kind kind;
    const char* sqlState; // the server's own code
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. Without it a failure would show the parameter as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

// Kept as a named string because the table stores its c_str(): a temporary would leave a dangling
// pointer. It must also stand above the table, since dynamic initialization within one source file
// runs from top to bottom.
const std::string referencedText =
    EngineMessages::referencedRowError({QStringLiteral("Тарвело")}).message().toStdString();
const std::string missingDisciplineText =
    EngineMessages::missingParentError(QStringLiteral("Дисциплина")).message().toStdString();

// Code 23503 covers two opposite cases, a deleted row still referred to and a parent that is
// missing, so the expected text is what tells them apart. The rows rely on the fixture's data:
// KeyTwice copies keys already in the table and would be refused nothing if the table were empty.
const Refusal refusals[] = {
    {"DeleteOfATeacherWithLoad", "DELETE FROM Преподаватель", referencedText.c_str(),
     EEngineError::Kind::foreignKey, "23503"},
    {"DeleteOfADisciplineWithLoad", "DELETE FROM Дисциплина WHERE Код > 0", referencedText.c_str(),
     EEngineError::Kind::foreignKey, "23503"},
    {"LoadRowWithAMissingDiscipline", "INSERT INTO Тарвело (Дисциплина) VALUES (999)",
     missingDisciplineText.c_str(), EEngineError::Kind::foreignKey, "23503"},
    {"LoadRowChangedToAMissingDiscipline", "UPDATE Тарвело SET Дисциплина = 999",
     missingDisciplineText.c_str(), EEngineError::Kind::foreignKey, "23503"},
    {"KeyTwice", "INSERT INTO Дисциплина (Код) OVERRIDING SYSTEM VALUE SELECT Код FROM Дисциплина",
     "в таблице «Дисциплина» уже есть строка с таким значением", EEngineError::Kind::unique,
     "23505"},
    {"EmptyKey", "INSERT INTO Преподаватель (Код) OVERRIDING SYSTEM VALUE VALUES (NULL)",
     "поле «Код» таблицы «Преподаватель» должно быть заполнено", EEngineError::Kind::notNull,
     "23502"},
    {"UnknownTable", "SELECT * FROM Студент", "Студент", EEngineError::Kind::other, "42P01"},
};

// WithParamInterface adds just the parameter. TestWithParam would bring a second ::testing::Test
// base beside the one from PostgresFixture.
class PostgresRefusalTest : public PostgresFixture,
                            public ::testing::WithParamInterface<Refusal> {};

TEST_P(PostgresRefusalTest, IsExplainedAsOnTheEmbeddedEngine)
{
    const Refusal& refusal = GetParam();
    try {
        // The statement is both built and run inside the try, so a refusal at either step is
        // checked. FAIL() returns from the test, which skips the row counts below.
        PostgresStatement(m_connection, QString::fromUtf8(refusal.sql)).execute();
        FAIL() << "the server took it";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(refusal.text)))
            << error.message().toStdString();
        EXPECT_EQ(error.kind(), refusal.kind);
        EXPECT_EQ(error.nativeCode(), QString::fromUtf8(refusal.sqlState));
        // The server's wording depends on its version and language, so the test asks just that
        // some text was kept.
        EXPECT_FALSE(error.nativeText().isEmpty());
    }
    // Nothing of a refused statement is stored, and the connection goes on working.
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Тарвело").toLongLong(), 1);
    EXPECT_EQ(m_db.scalar("SELECT count(*) FROM Преподаватель").toLongLong(), 1);
    // This count goes through m_connection, the connection that was just refused. A transaction
    // left open in its failed state would make the server reject it.
    EXPECT_EQ(read("SELECT count(*) FROM Дисциплина").rows.at(0).at(0).toLongLong(), 1);
}

INSTANTIATE_TEST_SUITE_P(Server, PostgresRefusalTest, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Connections that cannot be made: each message names where the program tried to go and why.
class PostgresConnectTest : public ::testing::Test {
protected:
    // Gives back the message of the failed open(), or an empty string after recording a failure if
    // the connection was made. The constructor stands outside the try, so even a malformed
    // connection string has to be reported by open().
    QString connectError(const QString& conninfo)
    {
        PostgresConnection connection(conninfo);
        try {
            connection.open();
        } catch (const EEngineError& error) {
            EXPECT_FALSE(connection.connected());
            return error.message();
        }
        // FAIL() would not compile here, as it returns without a value from a function that gives
        // back a QString.
        ADD_FAILURE() << "connected with " << conninfo.toStdString();
        return QString();
    }

    // Each call overwrites the same file and returns the same path, so a test must finish with one
    // content before it writes the next. The data is flushed when the QFile is destroyed on
    // return, before a connection reads it.
    QString writePasswordFile(const QByteArray& lines)
    {
        const QString path = m_home.filePath(QStringLiteral("pgpass"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines);
        // On Unix libpq ignores a password file that group or others can access, and the login
        // would then fail as if no password were given.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    TempServerDatabase m_db;
    QTemporaryDir m_home;
    const QString m_socket = PostgresServer::shared().socketFolder();
};

TEST_F(PostgresConnectTest, ServerOutOfReachIsNamedWithTheReason)
{
    const QString missingFolder = m_home.filePath(QStringLiteral("нет-сервера"));
    // The first case gives no port, so libpq's default 5432 must show in the socket's name; the
    // second uses the real folder, but port 6543 makes it another socket file. The last three fail
    // while the string is parsed: a keyword without "=", an unclosed bracket, an unknown option.
    const struct {
        QString conninfo;
        QStringList parts;
    } cases[] = {
        {QStringLiteral("host=%1 dbname=x").arg(missingFolder),
         {QStringLiteral("сокет «%1/.s.PGSQL.5432»").arg(missingFolder),
          QStringLiteral("сервер не запущен")}},
        {QStringLiteral("host=%1 port=6543 dbname=x").arg(m_socket),
         {QStringLiteral("сокет «%1/.s.PGSQL.6543»").arg(m_socket),
          QStringLiteral("сервер не запущен")}},
        {QStringLiteral("host=127.0.0.1 port=1 dbname=x connect_timeout=5"),
         {QStringLiteral("сервер «127.0.0.1», порт 1"),
          QStringLiteral("не принимает подключения")}},
        {QStringLiteral("host=%1 dbname=нет_такой_базы user=postgres").arg(m_socket),
         {QStringLiteral("базы данных «нет_такой_базы» на сервере нет")}},
        {QStringLiteral("host=%1 dbname=%2 user=гость").arg(m_socket, m_db.name()),
         {QStringLiteral("пользователя «гость» на сервере нет")}},
        {QStringLiteral("host=/tmp dbname"), {QStringLiteral("строка подключения неверна")}},
        {QStringLiteral("postgresql://[::1"), {QStringLiteral("строка подключения неверна")}},
        {QStringLiteral("host=/tmp colour=blue"),
         {QStringLiteral("строка подключения неверна"), QStringLiteral("colour")}},
    };
    for (const auto& test : cases) {
        const QString message = connectError(test.conninfo);
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("Не удаётся подключиться к серверу базы данных")))
            << message.toStdString();
        for (const QString& part : test.parts)
            EXPECT_TRUE(message.contains(part))
                << message.toStdString() << " lacks " << part.toStdString();
    }
}

TEST_F(PostgresConnectTest, RefusedLoginNamesThePasswordFile)
{
    const QString emptyFile = writePasswordFile("");
    const QString missing = connectError(m_db.conninfo(QStringLiteral("secretary"))
                                         + QStringLiteral(" passfile=") + emptyFile);
    EXPECT_TRUE(missing.contains(QStringLiteral("требует пароль пользователя «secretary»")))
        << missing.toStdString();
    EXPECT_TRUE(missing.contains(emptyFile)) << missing.toStdString();

    // The fields are host, port, database, user and password, and a star matches whatever stands
    // there. This entry therefore applies to secretary wherever the test server listens, and the
    // login gets as far as the password check.
    const QString wrongFile = writePasswordFile("*:*:*:secretary:неверный\n");
    const QString wrong = connectError(m_db.conninfo(QStringLiteral("secretary"))
                                       + QStringLiteral(" passfile=") + wrongFile);
    EXPECT_TRUE(wrong.contains(QStringLiteral("отклонил вход пользователя «secretary»")))
        << wrong.toStdString();
    EXPECT_TRUE(wrong.contains(wrongFile)) << wrong.toStdString();
}

TEST_F(PostgresConnectTest, PasswordFromThePasswordFileLogsIn)
{
    // The password holds a space and Cyrillic letters, so it must pass from the file to the server
    // unaltered.
    const QString file = writePasswordFile("*:*:*:secretary:верный пароль\n");
    PostgresConnection connection(m_db.conninfo(QStringLiteral("secretary"))
                                  + QStringLiteral(" passfile=") + file);
    connection.open();
    EXPECT_EQ(PostgresStatement(connection, QStringLiteral("SELECT current_user"))
                  .query()
                  .rows.at(0)
                  .at(0),
              QVariant(QStringLiteral("secretary")));
}

TEST_F(PostgresConnectTest, UriAndServiceNameReachTheSameDatabase)
{
    const QString serviceFile = m_home.filePath(QStringLiteral("pg_service.conf"));
    QFile file(serviceFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[кафедра]\nhost=%1\ndbname=%2\nuser=postgres\n")
                   .arg(m_socket, m_db.name())
                   .toUtf8());
    // Closing flushes the text to disk before libpq reads the file by its path.
    file.close();
    qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile));

    // Slashes in the host part of a URI must be encoded: /tmp/x becomes %2Ftmp%2Fx. The
    // two-argument arg() below fills both places in one pass; chained calls would take the "%2" of
    // "%2F" for a placeholder.
    const QString socket = QString::fromUtf8(QUrl::toPercentEncoding(m_socket));
    for (const QString& conninfo :
         {QStringLiteral("postgresql://postgres@%1/%2").arg(socket, m_db.name()),
          QStringLiteral("service=кафедра")}) {
        // open() is not called: the first statement has to make the connection itself.
        PostgresConnection connection(conninfo);
        EXPECT_EQ(PostgresStatement(connection, QStringLiteral("SELECT current_database()"))
                      .query()
                      .rows.at(0)
                      .at(0),
                  QVariant(m_db.name()))
            << conninfo.toStdString();
    }
    // The variable belongs to the whole process, so it is removed before other tests run.
    qunsetenv("PGSERVICEFILE");
}

// A restart of the server between two statements is bridged: the second one runs on a new
// connection. While the server is away, a statement fails with a clear message, and the
// connection works again once the server is back.
TEST_F(PostgresFixture, ServerRestartBetweenTwoStatementsIsBridged)
{
    PostgresStatement count(m_connection, QStringLiteral("SELECT count(*) FROM Тарвело"));
    ASSERT_EQ(count.query().rows.at(0).at(0).toLongLong(), 1);
    PostgresServer::shared().restart();
    // The same statement object is used again on purpose: it was made before the restart and has
    // to run in a session that did not exist then.
    EXPECT_EQ(count.query().rows.at(0).at(0).toLongLong(), 1);

    PostgresServer::shared().stop();
    try {
        count.query();
        // ADD_FAILURE lets the test go on to start() below. FAIL would return and leave the shared
        // server stopped for the tests that follow.
        ADD_FAILURE() << "read while the server was stopped";
    } catch (const EEngineError& error) {
        EXPECT_TRUE(error.message().contains(PostgresServer::shared().socketFolder()))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("сервер не запущен")))
            << error.message().toStdString();
    }
    PostgresServer::shared().start();
    EXPECT_EQ(count.query().rows.at(0).at(0).toLongLong(), 1);
}

// The server ending the program's session in the middle of its work (an administrator's
// command) is told as such, and the next statement opens a new session.
TEST_F(PostgresFixture, SessionEndedByTheServerIsToldAndReopened)
{
    // Read through m_connection, so this is the session in which the sleeping statement will run.
    const qint64 pid = read("SELECT pg_backend_pid()").rows.at(0).at(0).toLongLong();
    PostgresStatement sleepThenRead(m_connection,
                                    QStringLiteral("SELECT pg_sleep(30), count(*) FROM Тарвело"));
    // Waits until the server shows the sleep running, trying 500 times with 10 ms between, about
    // five seconds, and then ends the session either way. Matching the pid matters, because the
    // polling query itself contains "pg_sleep". The thread uses m_db by reference, so the test
    // leaves m_db alone until the join.
    std::thread killer([&] {
        for (int i = 0; i < 500; ++i) {
            if (m_db.scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = $1 AND query LIKE "
                            "'%pg_sleep%'",
                            {pid})
                    .toLongLong()
                > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_db.exec("SELECT pg_terminate_backend($1)", {pid});
    });
    try {
        sleepThenRead.query();
        // Returning here with FAIL would destroy a thread not yet joined, which ends the whole
        // program through std::terminate.
        ADD_FAILURE() << "the session survived";
    } catch (const EEngineError& error) {
        // Two wordings are accepted: the program may have read the server's parting message, or
        // may just have found the connection gone.
        EXPECT_TRUE(error.message().contains(QStringLiteral("остановлен"))
                    || error.message().contains(QStringLiteral("потеряно")))
            << error.message().toStdString();
    }
    killer.join();
    EXPECT_EQ(read("SELECT count(*) FROM Тарвело").rows.at(0).at(0).toLongLong(), 1);
}

} // namespace
