// The command line: which start each argument list gives, and the real program printing its
// version and help and ending before it needs a display.

#include "CommandLine.h"
#include "StartUp.h"

#include <QProcess>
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
        // Printing wins over starting, whatever the order; the first of the two printers wins.
        ModeCase{"VersionAfterUserData", {"--user-data", "--version"}, StartMode::PrintVersion},
        ModeCase{"HelpBeforeVersion", {"--help", "--version"}, StartMode::PrintHelp},
        ModeCase{"VersionBeforeHelp", {"--version", "--help"}, StartMode::PrintVersion},
        // Only the exact spelling counts.
        ModeCase{
            "NearMisses", {"-version", "--Help", "--user-data=x"}, StartMode::InWorkingFolder}),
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
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(builtProgram(), {QString::fromLatin1(GetParam().argument)});
    ASSERT_TRUE(process.waitForFinished(30000)) << process.errorString().toStdString();
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    for (const QString& piece : GetParam().printed)
        EXPECT_TRUE(output.contains(piece)) << piece.toStdString() << " not in:\n"
                                            << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, PrintingProgramTest,
    ::testing::Values(PrintCase{"--version", {QStringLiteral("Tarvelo " TARVELO_VERSION "\n")}},
                      PrintCase{"--help",
                                {QStringLiteral("Использование: tarvelo"),
                                 QStringLiteral("--user-data"), QStringLiteral("--version"),
                                 QStringLiteral("--help")}}),
    [](const auto& info) { return std::string(info.param.argument + 2); });

} // namespace
