// Connecting: the file is found in the working directory, opened for reading and writing and never
// made; a file that cannot serve fails at connect with a message that names it and says why.

#include "BothEnginesFixture.h"
#include "CurrentDir.h"
#include "EngineError.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row of the table below: how to spoil the path, and what the failed connect has to report.
// Every text in expected must occur in the message; the path is checked apart from them, since it
// differs in each run.
struct ConnectFailure {
    const char* name;
    // Puts something (or nothing) at `path` in place of a database.
    std::function<void(const QString& path)> make;
    EEngineError::Kind kind;
    QStringList expected; // parts of the message
};

// Googletest's ASSERT macros need a function returning void, and a failed one leaves only this
// function, not the calling test. The bytes reach the disk when the QFile is destroyed on return,
// so the file is complete before anything opens it. Empty bytes still make a file, of length zero.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The first page of an Access file: a version word, then the engine's name.
QByteArray accessHeader(const char* engine)
{
    // For "Standard Jet DB" that is 4 zero bytes, 15 of the name and 1 closing zero, so 20 in all,
    // and 2028 filler bytes bring the page to 2048.
    QByteArray bytes(4, '\0');
    bytes.append(engine);
    bytes.append('\0');
    bytes.append(QByteArray(2048 - bytes.size(), '\x11'));
    return bytes;
}

const ConnectFailure connectFailures[] = {
    {"MissingFile", [](const QString&) {}, EEngineError::Kind::cannotOpen, {"не найден"}},
    {"NotADatabase",
     [](const QString& path) { writeFile(path, QByteArray(4096, 'x')); },
     EEngineError::Kind::notADatabase,
     {"не является базой данных"}},
    {"JetFile",
     [](const QString& path) { writeFile(path, accessHeader("Standard Jet DB")); },
     EEngineError::Kind::notADatabase,
     {"Jet/Access", "SQLite"}},
    {"AceFile",
     [](const QString& path) { writeFile(path, accessHeader("Standard ACE DB")); },
     EEngineError::Kind::notADatabase,
     {"Jet/Access", "SQLite"}},
    // SQLite would take a zero-length file for an empty database without tables.
    {"EmptyFile",
     [](const QString& path) { writeFile(path, {}); },
     EEngineError::Kind::notADatabase,
     {"пуст"}},
    {"Folder",
     [](const QString& path) { QDir().mkpath(path); },
     EEngineError::Kind::cannotOpen,
     {"папка"}},
};

// Googletest finds this by argument lookup and prints the case's name when a test fails; without
// it the parameter would be shown as raw bytes.
void PrintTo(const ConnectFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class ConnectFailureTest : public ::testing::TestWithParam<ConnectFailure> {};

TEST_P(ConnectFailureTest, FailsAtConnectNamingTheFile)
{
    const ConnectFailure& failure = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("db.mdb"));
    failure.make(path);
    // False for the missing file and true for the other cases. The folder exists too but is no
    // file, so its bytes are not compared.
    const bool existed = QFileInfo::exists(path);
    QByteArray before;
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }

    TADOConnection connection;
    connection.ConnectionString =
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path);
    try {
        connection.open();
        // FAIL leaves the test at once, so the checks after the try block run only when open has
        // thrown.
        FAIL() << "opened";
    } catch (const EEngineError& error) {
        EXPECT_EQ(error.kind(), failure.kind);
        EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
        for (const QString& part : failure.expected)
            EXPECT_TRUE(error.message().contains(part)) << error.message().toStdString();
        EXPECT_FALSE(error.message().endsWith(QLatin1Char('.')));
    }
    EXPECT_FALSE(connection.connected());
    // Never made, never written.
    EXPECT_EQ(QFileInfo::exists(path), existed);
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

// The case's name becomes part of the test's name, so it has to be unique in the table and made of
// ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engine, ConnectFailureTest, ::testing::ValuesIn(connectFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens the file as an ordinary user would and returns the message of the failure, or an empty
// text when it opened. Root reads every file, so it becomes the user "nobody" in a child process.
QString openAsUnprivileged(const QString& connectionString, bool& skipped)
{
    skipped = false;
    if (geteuid() != 0) {
        TADOConnection connection;
        connection.ConnectionString = connectionString;
        try {
            connection.open();
        } catch (const EEngineError& error) {
            return error.message();
        }
        return {};
    }
    // The child has its own copy of the memory, so the text of its failure can come back only
    // through a pipe.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return QStringLiteral("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The group goes first: once the user is no longer root, changing the group would be
        // refused. Exit code 2 is kept for this step, and the parent turns it into skipped.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        QByteArray text;
        TADOConnection connection;
        connection.ConnectionString = connectionString;
        try {
            connection.open();
        } catch (const EEngineError& error) {
            text = error.message().toUtf8();
        }
        if (write(pipeEnds[1], text.constData(), size_t(text.size())) < 0)
            _exit(3);
        // Ends the child here, without running the exit handlers and static destructors copied
        // from the test process; returning instead would let a second copy of the test run go on.
        _exit(0);
    }
    // The read loop ends only when no write end is open any more, so the parent's own copy has to
    // be closed first or the loop would wait for ever.
    close(pipeEnds[1]);
    QByteArray text;
    char buffer[512];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    // Waits only after the pipe is drained, so the child can't be stuck writing to a full pipe
    // while the parent waits for it to end.
    waitpid(child, &status, 0);
    skipped = WIFEXITED(status) && WEXITSTATUS(status) == 2;
    // Decoded only when whole, as a Cyrillic letter takes two bytes in UTF-8 and may be split
    // between two reads of 512.
    return QString::fromUtf8(text);
}

TEST(ConnectTest, UnreadableFileNamesItAndTheReason)
{
    TempDatabase db;
    // Others may list and enter the folder, so the refusal comes from the file's own permissions
    // and not from the way to it.
    QFile::setPermissions(db.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                           | QFile::ExeGroup);
    QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner);
    bool skipped = false;
    const QString message = openAsUnprivileged(db.connectionString(), skipped);
    if (skipped)
        GTEST_SKIP() << "running as root and cannot become another user to be refused access";
    EXPECT_TRUE(message.contains(db.path())) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("отказано в доступе"))) << message.toStdString();
}

TEST(ConnectTest, ReadOnlyFileFailsAtConnectRatherThanAtTheFirstSave)
{
    TempDatabase db;
    QFile::setPermissions(db.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                           | QFile::ExeGroup);
    // Others may read but not write, so a connect that only tried reading would succeed here and
    // the message would stay empty.
    QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                         | QFile::ReadGroup);
    bool skipped = false;
    const QString message = openAsUnprivileged(db.connectionString(), skipped);
    if (skipped)
        GTEST_SKIP() << "running as root and cannot become another user to be refused writing";
    EXPECT_TRUE(message.contains(db.path())) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("только для чтения"))) << message.toStdString();
}

TEST(ConnectTest, BareFileNameIsLookedUpInTheWorkingDirectoryWhenConnecting)
{
    TempDatabase db;
    db.exec("INSERT INTO Преподаватель (ФИО) VALUES ('Кузнецова Анна')");
    TADOConnection connection;
    connection.ConnectionString = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=db.mdb;Persist Security Info=False");
    // The name is kept as written, with no folder put before it.
    EXPECT_EQ(connection.dataSource(), QStringLiteral("db.mdb"));

    QTemporaryDir elsewhere;
    {
        // The same connection fails here and opens below with its string unchanged, which shows
        // that the name is resolved at each open and not when the string is set.
        CurrentDir inElsewhere(elsewhere.path());
        EXPECT_THROW(connection.open(), EEngineError);
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("db.mdb"))));
    }
    CurrentDir inDatabaseFolder(db.folder());
    connection.open();
    ASSERT_TRUE(connection.connected());
    // The row inserted above proves that the file opened is the one in this folder.
    EXPECT_EQ(
        connection.prepare("SELECT ФИО FROM Преподаватель")->fetchAll().at(0).at(0).toString(),
        QStringLiteral("Кузнецова Анна"));
}

TEST(ConnectTest, ConnectionStringKeysIgnoreCaseBlanksAndQuotes)
{
    TADOConnection connection;
    // The key is in lower case with blanks around the equals sign; the quotes go, while the blank
    // inside the name stays.
    connection.ConnectionString =
        QStringLiteral("Provider=X; data source = \"my base.mdb\" ;Persist Security Info=False");
    EXPECT_EQ(connection.dataSource(), QStringLiteral("my base.mdb"));
    connection.ConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(connection.dataSource(), QString());
    EXPECT_THROW(connection.open(), EEngineError);
}

class ConnectionTest : public BothEnginesFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    ConnectionTest() : BothEnginesFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothEngines, ConnectionTest, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

TEST_P(ConnectionTest, LoadedConnectsOnlyWhenStoredConnected)
{
    // StoredConnected has not been set yet, so this call also checks that it starts out false.
    m_connection.loaded();
    EXPECT_FALSE(m_connection.connected());
    m_connection.StoredConnected = true;
    m_connection.loaded();
    EXPECT_TRUE(m_connection.connected());
}

TEST_P(ConnectionTest, PrepareConnectsAgainAfterClose)
{
    m_connection.open();
    m_connection.close();
    ASSERT_FALSE(m_connection.connected());
    // Nothing calls open here: reading through the closed connection has to open it again by
    // itself.
    EXPECT_EQ(read("SELECT count(*) FROM Тарвело").rows.at(0).at(0).toLongLong(), 1);
    EXPECT_TRUE(m_connection.connected());
}

class SqliteConnectionTest : public SqliteFixture {};

TEST_F(SqliteConnectionTest, ConnectionEnforcesForeignKeysAndFullSync)
{
    // SQLite keeps foreign_keys and synchronous per connection, so they are asked through the
    // program's connection, not the raw one. For synchronous, 2 means FULL.
    EXPECT_EQ(read("PRAGMA foreign_keys").rows.at(0).at(0).toLongLong(), 1);
    EXPECT_EQ(read("PRAGMA synchronous").rows.at(0).at(0).toLongLong(), 2);
    EXPECT_EQ(read("PRAGMA journal_mode").rows.at(0).at(0).toString(), QStringLiteral("delete"));
}

} // namespace
