// The command line: which start each argument list gives, and the real program printing its
// version and help and ending before it needs a display.

#include "CommandLine.h"
#include "RunProgram.h"
#include "StartUp.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct ModeCase {
    const char* what;
    QStringList arguments;
    StartMode mode;
};

void PrintTo(const ModeCase& param, std::ostream* out)
{
    *out << param.what;
}

class StartModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(StartModeTest, ArgumentsChooseTheStart)
{
    EXPECT_EQ(startModeOf(GetParam().arguments), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartModeTest,
    ::testing::Values(
        ModeCase{"None", {}, StartMode::InWorkingFolder},
        // Arguments the program does not know are ignored, as they always were.
        ModeCase{"Unknown", {"db.mdb", "-x", "--demo"}, StartMode::InWorkingFolder},
        ModeCase{"UserData", {"--user-data"}, StartMode::InUserDataFolder},
        ModeCase{"UserDataAmongOthers", {"file", "--user-data", "-q"}, StartMode::InUserDataFolder},
        ModeCase{"Version", {"--version"}, StartMode::PrintVersion},
        ModeCase{"Help", {"--help"}, StartMode::PrintHelp},
        ModeCase{"CheckConfig", {"--check-config"}, StartMode::CheckConfig},
        // A check of the settings never starts the program, in the working folder or another.
        ModeCase{
            "CheckConfigAfterUserData", {"--user-data", "--check-config"}, StartMode::CheckConfig},
        // Printing wins over starting, whatever the order; the first of the two printers wins.
        ModeCase{"VersionAfterUserData", {"--user-data", "--version"}, StartMode::PrintVersion},
        ModeCase{"HelpBeforeVersion", {"--help", "--version"}, StartMode::PrintHelp},
        ModeCase{"VersionBeforeHelp", {"--version", "--help"}, StartMode::PrintVersion},
        ModeCase{"HelpBeforeCheckConfig", {"--help", "--check-config"}, StartMode::PrintHelp},
        // Only the exact spelling counts.
        ModeCase{"NearMisses",
                 {"-version", "--Help", "--user-data=x", "--check-conf"},
                 StartMode::InWorkingFolder}),
    [](const auto& info) { return std::string(info.param.what); });

struct PrintCase {
    const char* argument;
    QStringList printed; // what the standard output holds, each piece as a line or part of one
};

class PrintingProgramTest : public ::testing::TestWithParam<PrintCase> {};

// No display at all: a program that made a window here would fail instead of printing.
TEST_P(PrintingProgramTest, PrintsAndEndsWithZeroWithoutADisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const ProgramRun run = runProgram({.program = builtProgram(),
                                       .arguments = {QString::fromLatin1(GetParam().argument)},
                                       .environment = environment,
                                       .timeoutMs = 30000});
    ASSERT_TRUE(run.ended) << run.report;
    EXPECT_EQ(run.exitCode, 0) << run.report;
    EXPECT_TRUE(run.errors.isEmpty()) << run.report;
    for (const QString& piece : GetParam().printed)
        EXPECT_TRUE(run.output.contains(piece)) << piece.toStdString() << " not in:\n"
                                                << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, PrintingProgramTest,
    ::testing::Values(PrintCase{"--version", {QStringLiteral("Tarvelo " TARVELO_VERSION "\n")}},
                      PrintCase{"--help",
                                {QStringLiteral("Использование: tarvelo"),
                                 QStringLiteral("--user-data"), QStringLiteral("--check-config"),
                                 QStringLiteral("--version"), QStringLiteral("--help")}}),
    [](const auto& info) { return std::string(info.param.argument + 2); });

} // namespace
