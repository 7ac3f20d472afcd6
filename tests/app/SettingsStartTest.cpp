// A misspelt tarvelo.conf, met by the real program: one box at start naming each stray entry
// and the database opened instead, and "tarvelo --check-config" printing the same and ending
// with 1; a sound file or none ends it with 0.

#include "DatabaseSettings.h"
#include "RunProgram.h"
#include "SettingsFile.h"
#include "StartFolder.h"
#include "StartUp.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Runs the built program with --check-config in the given folder and without any display, so a
// check that needed a screen would fail here.
ProgramRun checkConfig(const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A platform plugin chosen for the test run, such as "offscreen", would let the program create
    // a GUI without a display and hide that it needs one.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return runProgram({.program = builtProgram(),
                       .arguments = {QStringLiteral("--check-config")},
                       .workingFolder = folder,
                       .environment = environment,
                       .timeoutMs = 30000});
}

// The name in `what` also becomes the end of the test's name, where GoogleTest takes only letters,
// digits and underscores.
struct MisspeltCase {
    const char* what;
    QByteArray file;
    QString stray; // the line that names the entry
};

// GoogleTest finds this function through the parameter's namespace; without it a failure would
// print the struct in a far less readable form.
void PrintTo(const MisspeltCase& param, std::ostream* out)
{
    *out << param.what;
}

class MisspeltSettingsTest : public ::testing::TestWithParam<MisspeltCase> {};

// One file is met twice: by a normal start on a display, and by --check-config without one. Both
// are compared with the same expected text, so the box and the printed report can't drift apart.
TEST_P(MisspeltSettingsTest, OneBoxAtStartAndCheckConfigSaysTheSameAndEndsWithOne)
{
    StartFolder folder(DatabaseState::Valid);
    writeSettings(folder.path(), GetParam().file);
    // A process sees its current folder with symbolic links resolved, so the expected path must be
    // canonical, or the texts would differ where the temporary folder lies behind a link.
    const QString absolute = QFileInfo(folder.path()).canonicalFilePath();
    // Passing both values to one arg() call fills them in a single pass, so a "%" sequence in the
    // folder's path is not taken for a place marker. The path is used twice, for the settings file
    // and for db.mdb.
    const QString expected =
        QStringLiteral("В файле настроек «%1/tarvelo.conf» есть записи, которые программа не "
                       "читает:\n%2\nПрограмма работает с файлом базы данных «%1/db.mdb».")
            .arg(absolute, GetParam().stray);

    // The program opens db.mdb, which is sound, so this is the one box of the start.
    const DisplayedRun run = runOnDisplay(builtProgram(), folder.path());
    ASSERT_TRUE(run.finished) << run.errorOutput.toStdString();
    // Stray entries only warn: the program still starts and ends with 0, while --check-config
    // below ends with 1 for the same file.
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_EQ(run.texts, QStringList{expected}) << run.errorOutput.toStdString();
    EXPECT_EQ(run.captions, QStringList{QStringLiteral("Tarvelo")});

    const ProgramRun check = checkConfig(folder.path());
    ASSERT_TRUE(check.ended) << check.report;
    EXPECT_EQ(check.exitCode, 1) << check.report;
    // The report goes to stderr with one line end added, and stdout stays empty, so a script can
    // tell a complaint from a good result.
    EXPECT_EQ(check.errors, expected + QLatin1Char('\n')) << check.report;
    EXPECT_TRUE(check.output.isEmpty()) << check.report;
}

// None of these files names a server in a form the program reads, so the last line of the expected
// text is about db.mdb in every case, even where the stray entry holds "host=db".
INSTANTIATE_TEST_SUITE_P(
    Files, MisspeltSettingsTest,
    ::testing::Values(
        MisspeltCase{"SectionInCapitals", "[Database]\npostgresql=\"host=db dbname=tarvelo\"\n",
                     QStringLiteral("[Database] postgresql — пишется [database] postgresql: "
                                    "большие и малые буквы различаются")},
        MisspeltCase{"KeyInCapitals", "[database]\nPostgreSQL=\"host=db dbname=tarvelo\"\n",
                     QStringLiteral("[database] PostgreSQL — пишется [database] postgresql: "
                                    "большие и малые буквы различаются")},
        MisspeltCase{"ShortenedKey", "[database]\npostgres=\"host=db dbname=tarvelo\"\n",
                     QStringLiteral("[database] postgres — такого ключа программа не знает")},
        MisspeltCase{
            "KeyOutsideTheSection", "postgresql=\"host=db dbname=tarvelo\"\n",
            QStringLiteral("postgresql — стоит вне раздела, его место в разделе [database]")},
        MisspeltCase{"ReportKeyInCapitals", "[report]\nDepartment=Кафедра\n",
                     QStringLiteral("[report] Department — пишется [report] department: "
                                    "большие и малые буквы различаются")},
        MisspeltCase{"UnknownSection", "[server]\nhost=db\n",
                     QStringLiteral("[server] host — такого раздела программа не знает")}),
    [](const auto& info) { return std::string(info.param.what); });

// A comment, an empty server key and a department are all sound. The empty key counts as known but
// names no server, so the program still works with db.mdb.
TEST(SoundSettingsTest, NoBoxAtStartAndCheckConfigEndsWithZero)
{
    StartFolder folder(DatabaseState::Valid);
    writeSettings(folder.path(), "; no server yet\n[database]\npostgresql=\n[report]\n"
                                 "department=Кафедра прикладной математики\n");
    const QString absolute = QFileInfo(folder.path()).canonicalFilePath();

    const DisplayedRun run = runOnDisplay(builtProgram(), folder.path());
    ASSERT_TRUE(run.finished) << run.errorOutput.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.texts.isEmpty()) << run.errorOutput.toStdString();

    const ProgramRun check = checkConfig(folder.path());
    ASSERT_TRUE(check.ended) << check.report;
    EXPECT_EQ(check.exitCode, 0) << check.report;
    // A good result is printed on stdout and names both the settings file and the database, with
    // nothing on stderr.
    EXPECT_EQ(check.output,
              QStringLiteral("Файл настроек «%1/tarvelo.conf» в порядке. Программа работает с "
                             "файлом базы данных «%1/db.mdb».\n")
                  .arg(absolute))
        << check.report;
    EXPECT_TRUE(check.errors.isEmpty()) << check.report;
}

// The exit code speaks of the settings file alone. A missing file gives 0, as does one naming a
// server; a password or a broken section head gives 1.
TEST(CheckConfigTest, ExitCodeSaysWhetherTheFileCanServe)
{
    const struct {
        const char* what;
        std::optional<QByteArray> file; // none: no settings file
        int exitCode;
        QString said; // a piece of what it prints
    } cases[] = {
        {"no file", std::nullopt, 0, QStringLiteral("Файла настроек")},
        {"a server named",
         QByteArray("[database]\npostgresql=\"host=db.kafedra.local dbname=tarvelo\"\n"), 0,
         QStringLiteral("с базой данных PostgreSQL «host=db.kafedra.local dbname=tarvelo»")},
        {"a password", QByteArray("[database]\npostgresql=\"host=db password=секрет\"\n"), 1,
         QStringLiteral("~/.pgpass")},
        {"no INI file", QByteArray("[database\npostgresql=host=db\n"), 1,
         QStringLiteral("не читается")},
    };
    for (const auto& test : cases) {
        // The folder has no db.mdb, and the first two rows still expect 0, so a missing database
        // must not count as a fault of the settings.
        StartFolder folder(DatabaseState::Missing);
        if (test.file)
            writeSettings(folder.path(), *test.file);
        const ProgramRun check = checkConfig(folder.path());
        ASSERT_TRUE(check.ended) << check.report;
        EXPECT_EQ(check.exitCode, test.exitCode) << test.what << check.report;
        // The expected code also picks the stream: stdout for 0, stderr for 1. A right text on the
        // wrong stream therefore fails.
        const QString printed = test.exitCode == 0 ? check.output : check.errors;
        EXPECT_TRUE(printed.contains(test.said)) << test.what << check.report;
        // Both streams are searched, so the password can't slip out on the one that the row does
        // not otherwise look at.
        EXPECT_FALSE((check.output + check.errors).contains(QStringLiteral("секрет")))
            << test.what << check.report;
    }
}

} // namespace
