/*
 * Starts the program in two ways for the tests: from its own classes inside this process, or as a
 * separate executable on a virtual display. The first returns the boxes recorded while the forms
 * are made; the second recovers them from lines the program writes to stderr. Both thus give box
 * texts that can be compared.
 */
#include "StartUp.h"

#include "EngineChoice.h"
#include "RunProgram.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "XvfbDisplay.h"

#include <QDir>

std::vector<RecordingDialogs::Box> startInProcess(const std::function<void(TApplication&)>& check)
{
    RecordingDialogs dialogs;
    // These pointers are global and several tests may start the program in one process, so each
    // start begins with them empty.
    Form1 = nullptr;
    DataModule2 = nullptr;
    Form3 = nullptr;
    int argc = 0;
    TApplication application(argc, nullptr);
    // The opener must be in place before CreateForm makes DataModule2, whose connection is opened
    // meanwhile. It takes the current folder, so the caller has to change to the right one first.
    TADOConnection::setEngineOpener(EngineChoice::inFolder(QDir::currentPath()));
    application.Initialize();
    application.MainFormOnTaskBar = true;
    application.CreateForm(Form1, QStringLiteral("Form1"));
    application.CreateForm(DataModule2, QStringLiteral("DataModule2"));
    application.CreateForm(Form3, QStringLiteral("Form3"));
    check(application);
    return dialogs.boxes;
}

QString builtProgram()
{
    return QStringLiteral(TARVELO_BINARY_DIR "/app/Tarvelo");
}

DisplayedRun runOnDisplay(const QString& executable, const QString& folder)
{
    DisplayedRun run;
    const XvfbDisplay display;
    // `finished` stays false here, and the reason travels in errorOutput, which the tests print
    // when they fail.
    if (!display.startError().isEmpty()) {
        run.errorOutput = display.startError();
        return run;
    }
    QProcessEnvironment environment = display.clientEnvironment();
    environment.insert(QStringLiteral("TARVELO_TEST_AUTOCLOSE_MS"), QStringLiteral("300"));

    const ProgramRun program = runProgram({.program = executable,
                                           .workingFolder = folder,
                                           .environment = environment,
                                           .timeoutMs = 120000});
    run.finished = program.ended;
    run.exitCode = program.exitCode;
    run.errorOutput = program.errors;
    for (const QString& line : run.errorOutput.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // A logged box is a line of three parts parted by tabs, "box", caption and text; other
        // stderr output is passed over. Line breaks in the text arrive as a backslash and "n", so
        // "A\nB" on one line becomes two lines again.
        if (parts.size() == 3 && parts[0] == QLatin1String("box")) {
            run.captions << parts[1];
            run.texts << QString(parts[2]).replace(QLatin1String("\\n"), QLatin1String("\n"));
        }
    }
    return run;
}
