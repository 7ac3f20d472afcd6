// Running a program to its end, as every test that starts a tool relies on it: what the program
// printed kept apart by channel, its exit code, what it was given (input, folder, environment,
// set-up in the child) reaching it, and a program that hangs, is killed or is missing told apart
// from one that ended.

#include "RunProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The whole script is one argument after -c, so the shell itself interprets its quotes,
// redirections and variables.
ProgramCall shell(const QString& script)
{
    return {.program = QStringLiteral("/bin/sh"), .arguments = {QStringLiteral("-c"), script}};
}

// One run that ends by itself, with what it must leave behind; the exit code also decides what
// succeeded() must return.
struct EndedCase {
    const char* name;
    ProgramCall call;
    int exitCode;
    QString output;
    QString errors;
};

// GoogleTest finds this overload through the argument's namespace and shows the case's name
// instead of the bytes of the struct.
void PrintTo(const EndedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunProgramEndedTest : public ::testing::TestWithParam<EndedCase> {};

TEST_P(RunProgramEndedTest, KeepsTheExitCodeAndEachChannel)
{
    const EndedCase& c = GetParam();
    const ProgramRun run = runProgram(c.call);
    EXPECT_TRUE(run.ended) << run.report;
    EXPECT_TRUE(run.problem.isEmpty()) << run.report;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.report;
    // Ending and succeeding are separate: the case that exits with 3 has ended, has no problem
    // text, and still must not count as a success.
    EXPECT_EQ(run.succeeded(), c.exitCode == 0);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
}

ProgramCall withEnvironment()
{
    // The child shell expands the variable from its own environment, and printf %s adds no
    // newline, so the output must equal the value exactly.
    ProgramCall call = shell(QStringLiteral("printf %s \"$TARVELO_PROBE\""));
    call.environment.insert(QStringLiteral("TARVELO_PROBE"), QStringLiteral("Проба"));
    return call;
}

ProgramCall withInput()
{
    // Without arguments cat copies its standard input, so the output shows whether every byte
    // arrived, and it ends only once that input is closed.
    ProgramCall call{.program = QStringLiteral("cat")};
    call.input = QStringLiteral("строка 1\nстрока 2\n").toUtf8();
    return call;
}

ProgramCall withChildSetUp()
{
    ProgramCall call = shell(QStringLiteral("umask"));
    // A file mode mask survives exec, so the shell started afterwards reports it: octal 027 is
    // printed as 0027 and a newline.
    call.inChild = [] { ::umask(027); };
    return call;
}

// The last argument turns each case's name into part of its test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Programs, RunProgramEndedTest,
    ::testing::Values(
        EndedCase{"ChannelsApartAndExitCode",
                  shell(QStringLiteral("printf 'вывод'; printf 'ошибка' >&2; exit 3")), 3,
                  QStringLiteral("вывод"), QStringLiteral("ошибка")},
        EndedCase{"Environment", withEnvironment(), 0, QStringLiteral("Проба"), {}},
        // Without input the standard input is closed at once, so a reader of it ends.
        EndedCase{"NoInput", {.program = QStringLiteral("cat")}, 0, {}, {}},
        EndedCase{"Input", withInput(), 0, QStringLiteral("строка 1\nстрока 2\n"), {}},
        EndedCase{"ChildSetUp", withChildSetUp(), 0, QStringLiteral("0027\n"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunProgramTest, RunsInTheWorkingFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ProgramRun run =
        runProgram({.program = QStringLiteral("pwd"), .workingFolder = folder.path()});
    ASSERT_TRUE(run.succeeded()) << run.report;
    // The temporary folder may be reached through a symbolic link, so both paths are resolved
    // before they are compared; trimmed() takes off the newline of pwd.
    EXPECT_EQ(QDir(run.output.trimmed()).canonicalPath(), QDir(folder.path()).canonicalPath());
}

TEST(RunProgramTest, KillsAProgramThatOutlivesTheBound)
{
    QElapsedTimer timer;
    timer.start();
    const ProgramRun run = runProgram({.program = QStringLiteral("sleep"),
                                       .arguments = {QStringLiteral("30")},
                                       .timeoutMs = 300});
    // The limit lies far above the 300 ms bound, to allow for a slow machine, and far below the 30
    // s of the sleep, so waiting for the program's own end would fail here.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(run.ended);
    EXPECT_FALSE(run.succeeded());
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_TRUE(run.problem.contains(QStringLiteral("300 ms"))) << run.report;
}

TEST(RunProgramTest, AProgramEndedByASignalHasNotEnded)
{
    // $$ is the shell's own process id, and KILL cannot be caught, so the shell dies without
    // giving an exit code.
    const ProgramRun run = runProgram(shell(QStringLiteral("kill -KILL $$")));
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_FALSE(run.problem.isEmpty());
}

TEST(RunProgramTest, AMissingProgramSaysItDidNotStart)
{
    const ProgramRun run = runProgram({.program = QStringLiteral("/nonexistent/tarvelo-probe")});
    EXPECT_FALSE(run.ended);
    // The start of the text tells this case from a timeout or a signal, which also leave ended
    // false.
    EXPECT_TRUE(run.problem.startsWith(QStringLiteral("did not start"))) << run.report;
    EXPECT_NE(run.report.find("/nonexistent/tarvelo-probe"), std::string::npos);
}

} // namespace
