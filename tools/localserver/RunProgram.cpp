/*
 * Runs one child process from start to end and turns each outcome, be it a failed start, a
 * timeout, a signal or an exit code, into fields of the returned ProgramRun instead of an
 * exception.
 */
#include "RunProgram.h"

#include <QProcess>

ProgramRun runProgram(const ProgramCall& call)
{
    QProcess process;
    process.setProcessEnvironment(call.environment);
    if (!call.workingFolder.isEmpty())
        process.setWorkingDirectory(call.workingFolder);
    if (call.inChild)
        process.setChildProcessModifier(call.inChild);
    process.start(call.program, call.arguments);

    ProgramRun run;
    if (!process.waitForStarted(call.timeoutMs)) {
        run.problem = QStringLiteral("did not start: ") + process.errorString();
    } else {
        process.write(call.input);
        // Closing the channel gives the child end-of-file; a program that reads its input to the
        // end would otherwise wait until the bound.
        process.closeWriteChannel();
        // The bound counts anew here: with 60000 ms, start and run together may take nearly 120 s.
        if (!process.waitForFinished(call.timeoutMs)) {
            run.problem = QStringLiteral("did not end within %1 ms").arg(call.timeoutMs);
            process.kill();
            process.waitForFinished(3000);
        } else if (process.exitStatus() != QProcess::NormalExit) {
            run.problem = QStringLiteral("ended by a signal: ") + process.errorString();
        } else {
            run.ended = true;
            run.exitCode = process.exitCode();
        }
        // Read after a kill too, so a program that hung still shows what it had printed.
        run.output = QString::fromUtf8(process.readAllStandardOutput());
        run.errors = QString::fromUtf8(process.readAllStandardError());
    }
    const QString ending =
        run.ended ? QStringLiteral("exit code %1").arg(run.exitCode) : run.problem;
    run.report =
        (call.program + QLatin1Char(' ') + call.arguments.join(QLatin1Char(' '))
         + QStringLiteral("\n(") + ending + QStringLiteral(")\n") + run.output + run.errors)
            .toStdString();
    return run;
}
