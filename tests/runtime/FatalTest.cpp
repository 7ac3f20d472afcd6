// The "Application Error" box for an error that escapes a start-up step, and the exit code.

#include "EngineError.h"
#include "ProbeFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>
#include <stdexcept>

namespace {

// The bare file name without its directory, as the box is expected to print it after "in module".
// Callers escape it before it goes into a pattern, since a dot in the name would otherwise match
// any character.
QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Kept out of line so that the throw happens in a function of this program with an address of its
// own, which the address test looks up with dladdr.
[[gnu::noinline]] void raiseDatabaseError(const QString& message)
{
    throw EDatabaseError(message);
}

// The program's main: the steps in a try, the fatal box for what escapes them.
int startUp(TApplication& app)
{
    try {
        app.Initialize();
        app.CreateForm(ProbeMain, QStringLiteral("ProbeMain"));
        app.CreateForm(ProbeModule, QStringLiteral("ProbeModule"));
        app.CreateForm(ProbeOwned, QStringLiteral("ProbeOwned"));
        return 0;
    } catch (const std::exception& error) {
        // Caught by reference, the error keeps its own type, which the box names. What fatal
        // returns becomes the exit code; 0 is returned only when no step threw.
        return app.fatal(error);
    }
}

} // namespace

using FatalTest = ProbeFixture;

TEST_F(FatalTest, ErrorEscapingAStartUpStepGivesTheBoxAndExitCodeOne)
{
    // Makes the second CreateForm throw from readStoredForm, after the main form exists and before
    // the third is begun. The flag is static; the fixture's SetUp clears it for the next test.
    TProbeModule::failRead = true;
    EXPECT_EQ(startUp(*app), 1);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const RecordingDialogs::Box& box = dialogs.boxes.front();
    EXPECT_EQ(box.kind, RecordingDialogs::Kind::Fatal);
    EXPECT_EQ(box.caption, QStringLiteral("Application Error"));
    // The error is thrown as "Stored form unreadable" without a period, so the one expected here
    // is added on the way to the box.
    const QRegularExpression text(
        QStringLiteral("^Exception EDatabaseError in module %1 at [0-9A-F]{8}\\.\\n"
                       "Stored form unreadable\\.\\n$")
            .arg(QRegularExpression::escape(executableName())));
    EXPECT_TRUE(text.match(box.text).hasMatch()) << box.text.toStdString();
    // Steps after the failing one are not taken; what was made stays until the end.
    EXPECT_EQ(ProbeModule, nullptr);
    EXPECT_EQ(ProbeOwned, nullptr);
    EXPECT_EQ(app->MainForm(), ProbeMain);
}

TEST_F(FatalTest, AddressIsRelativeToTheModuleThatRaised)
{
    try {
        raiseDatabaseError(QStringLiteral("x"));
    } catch (const std::exception& error) {
        app->fatal(error);
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // Eight digits are the least expected; a larger offset may take up to the sixteen of a 64-bit
    // value.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(" at ([0-9A-F]{8,16})\\.\\n"))
            .match(dialogs.boxes[0].text);
    ASSERT_TRUE(match.hasMatch()) << dialogs.boxes[0].text.toStdString();
    bool ok = false;
    const quintptr offset = match.captured(1).toULongLong(&ok, 16);
    ASSERT_TRUE(ok);

    // Added to this program's load address, the offset lands in this program again; an absolute
    // address would land far outside it.
    Dl_info self{};
    // dladdr returns 0 on failure; otherwise dli_fbase holds the load address of the module that
    // contains the given address.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&raiseDatabaseError), &self), 0);
    Dl_info raised{};
    // With a load address of 0x400000 and a printed offset of 0x1234, the address looked up is
    // 0x401234.
    const auto address = reinterpret_cast<quintptr>(self.dli_fbase) + offset;
    ASSERT_NE(dladdr(reinterpret_cast<void*>(address), &raised), 0);
    EXPECT_EQ(raised.dli_fbase, self.dli_fbase);
    // An offset of 0 would pass the check above too, as it gives the load address itself, so it is
    // ruled out separately.
    EXPECT_GT(offset, 0u);
}

struct FatalCase {
    const char* what;
    std::function<void()> raise;
    QString pattern; // %1: the executable's file name
};

void PrintTo(const FatalCase& param, std::ostream* out)
{
    *out << param.what;
}

class FatalTextTest : public ProbeFixture, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalTextTest, TwoLinesEachEndedByALineBreak)
{
    // If raise threw nothing, no box would be recorded and the size check below would fail.
    try {
        GetParam().raise();
    } catch (const std::exception& error) {
        EXPECT_EQ(app->fatal(error), 1);
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const QRegularExpression text(
        GetParam().pattern.arg(QRegularExpression::escape(executableName())));
    EXPECT_TRUE(text.match(dialogs.boxes[0].text).hasMatch())
        << dialogs.boxes[0].text.toStdString();
}

// The period is added unless the message already ends in one: "disk full!" becomes "disk full!.",
// while "Table is read only." stays as it is. An empty message gets no period, just its line
// break.
INSTANTIATE_TEST_SUITE_P(
    Errors, FatalTextTest,
    ::testing::Values(
        FatalCase{"MessageEndingInPeriod",
                  [] { raiseDatabaseError(QStringLiteral("Table is read only.")); },
                  QStringLiteral("^Exception EDatabaseError in module %1 at [0-9A-F]{8}\\.\\n"
                                 "Table is read only\\.\\n$")},
        FatalCase{
            "MessageEndingInExclamation",
            [] { throw EEngineError(QStringLiteral("disk full!"), EEngineError::Kind::diskFull); },
            QStringLiteral("^Exception EEngineError in module %1 at [0-9A-F]{8}\\.\\n"
                           "disk full!\\.\\n$")},
        FatalCase{"EmptyMessage", [] { throw EAbort(); },
                  QStringLiteral("^Exception EAbort in module %1 at [0-9A-F]{8}\\.\\n\\n$")},
        // Not one of the platform's errors: its type's name, the executable, no address.
        FatalCase{"StdException", [] { throw std::out_of_range("index 7"); },
                  QStringLiteral("^Exception std::out_of_range in module %1 at 00000000\\.\\n"
                                 "index 7\\.\\n$")}),
    [](const auto& info) { return std::string(info.param.what); });
