// The start from the desktop menu: the user's data folder made and entered, the question asked
// only while it holds no database, the answer kept to, and failures raised, not hidden.

#include "UserDataFolder.h"
#include "CurrentDir.h"
#include "Exception.h"
#include "RecordingDialogs.h"
#include "TADOConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets an environment variable for one scope and restores it.
class EnvironmentValue {
public:
    // The old value is read in the initialiser list, before set() overwrites it. A variable that
    // was not set is kept as nullopt, apart from one set to an empty string, so the destructor
    // unsets it again instead of leaving it empty.
    EnvironmentValue(const char* name, const std::optional<QByteArray>& value)
        : m_name(name),
          m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~EnvironmentValue() { set(m_previous); }

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

enum class Before { NoFolder, EmptyFolder, DatabaseThere };
enum class Answer { Make, Quit };

struct EnterCase {
    const char* what;
    Before before;
    Answer answer;
    bool asked;
    bool entered; // enter() says to go on
    bool newDatabase; // a new, empty database is there afterwards
};

void PrintTo(const EnterCase& param, std::ostream* out)
{
    *out << param.what;
}

// The order of the members matters. m_xdg needs the path of m_dataHome, and m_restore is built
// while the process is still in its starting directory. Destruction runs the other way, so
// m_restore and m_xdg are gone before m_dataHome removes the temporary tree.
class UserDataFolderTest : public ::testing::TestWithParam<EnterCase> {
protected:
    QTemporaryDir m_dataHome;
    EnvironmentValue m_xdg{"XDG_DATA_HOME", m_dataHome.path().toUtf8()};
    CurrentDir m_restore{QDir::currentPath()};
    QString m_folder = m_dataHome.filePath(QStringLiteral("tarvelo"));
    QString m_database = m_folder + QStringLiteral("/db.mdb");
};

TEST_P(UserDataFolderTest, AsksOnlyWithoutADatabaseAndKeepsToTheAnswer)
{
    const EnterCase& c = GetParam();
    // Plain text, not a database: the case passes only if enter() goes on without replacing the
    // file, whatever its content. The same bytes are compared at the end.
    const QByteArray someoneElses("не трогать");
    if (c.before != Before::NoFolder) {
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    if (c.before == Before::DatabaseThere) {
        QFile file(m_database);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(someoneElses);
    }

    RecordingDialogs dialogs;
    // Queued before the call because enter() asks and takes the answer within it. DatabaseThere
    // expects no question, so its answer stays unused.
    dialogs.answerNext(c.answer == Answer::Make);
    EXPECT_EQ(UserDataFolder::enter(dialogs, QStringLiteral("Tarvelo")), c.entered);

    // The folder is made and entered either way, so the program finds db.mdb by its bare name.
    EXPECT_TRUE(QFileInfo(m_folder).isDir());
    // Canonical paths, because the temporary directory may be reached through a symbolic link and
    // the two spellings could then differ.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(m_folder).canonicalPath());
    // Fatal on a mismatch, since boxes[0] is read next and must exist.
    ASSERT_EQ(dialogs.boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Question);
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Tarvelo"));
        EXPECT_TRUE(dialogs.boxes[0].text.contains(m_folder))
            << dialogs.boxes[0].text.toStdString();
    }
    if (c.newDatabase) {
        // A count needs the table to exist, so a result of 0 shows both that the table was made
        // and that it holds no rows.
        TADOConnection connection;
        connection.ConnectionString = QStringLiteral("Data Source=") + m_database;
        for (const char* table : {"Преподаватель", "Дисциплина", "Тарвело"})
            EXPECT_EQ(
                connection
                    .prepare(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(table))
                    ->fetchAll()
                    .at(0)
                    .at(0)
                    .toLongLong(),
                0)
                << table;
    } else if (c.before == Before::DatabaseThere) {
        QFile file(m_database);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), someoneElses);
    } else {
        // Reached by the two Quit cases. A file left behind here would look like DatabaseThere at
        // the next start, and the question would not be asked again.
        EXPECT_FALSE(QFileInfo::exists(m_database));
    }
}

INSTANTIATE_TEST_SUITE_P(
    FirstStarts, UserDataFolderTest,
    ::testing::Values(
        EnterCase{"NoFolderMake", Before::NoFolder, Answer::Make, true, true, true},
        EnterCase{"NoFolderQuit", Before::NoFolder, Answer::Quit, true, false, false},
        EnterCase{"EmptyFolderMake", Before::EmptyFolder, Answer::Make, true, true, true},
        EnterCase{"EmptyFolderQuit", Before::EmptyFolder, Answer::Quit, true, false, false},
        // Whatever db.mdb is, it is the program's to open or to report: never replaced.
        EnterCase{"DatabaseThere", Before::DatabaseThere, Answer::Quit, false, true, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(UserDataFolderPath, FollowsXdgDataHomeElseTheHomeFolder)
{
    QTemporaryDir home;
    EnvironmentValue homeValue("HOME", home.path().toUtf8());
    {
        // The block ends this override before the next one is made, so both of them restore the
        // value the process started with.
        EnvironmentValue xdg("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(UserDataFolder::path(), home.path() + QStringLiteral("/.local/share/tarvelo"));
    }
    EnvironmentValue xdg("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    EXPECT_EQ(UserDataFolder::path(), home.path() + QStringLiteral("/data/tarvelo"));
}

TEST(UserDataFolderFailure, AFileInThePlaceOfTheFolderIsAnErrorNotAQuestion)
{
    QTemporaryDir dataHome;
    EnvironmentValue xdg("XDG_DATA_HOME", dataHome.path().toUtf8());
    CurrentDir restore(QDir::currentPath());
    // An ordinary file that already has the folder's name makes it impossible to create the
    // folder. It is closed at once, as only its presence counts.
    QFile blocker(dataHome.filePath(QStringLiteral("tarvelo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    RecordingDialogs dialogs;
    try {
        UserDataFolder::enter(dialogs, QStringLiteral("Tarvelo"));
        // Reached only if enter() returns; FAIL() then leaves the test, so the check after the
        // handler is not run.
        FAIL() << "a folder that cannot be made was taken as made";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.message().contains(blocker.fileName())) << error.message().toStdString();
    }
    // The failure has to come before any question, or the user would be asked about a database
    // that has no place to go.
    EXPECT_TRUE(dialogs.boxes.empty());
}

} // namespace
