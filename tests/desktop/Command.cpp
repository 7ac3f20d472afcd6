/*
 * Starts a program, waits for it within a time limit and folds every way it can end into one
 * CommandRun, so that a caller checks ok and prints report.
 */
#include "Command.h"

#include <QProcess>

CommandRun runCommand(const QString& program, const QStringList& arguments, int timeoutMs,
                      const QProcessEnvironment& environment)
{
    CommandRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started; errorString() then gives the reason.
    if (!process.waitForFinished(timeoutMs)) {
        run.errors = QStringLiteral("did not finish within %1 ms: %2")
                         .arg(timeoutMs)
                         .arg(process.errorString());
        process.kill();
        // Lets the killed process end before QProcess is destroyed.
        process.waitForFinished(3000);
    } else {
        run.output = QString::fromUtf8(process.readAllStandardOutput());
        run.errors = QString::fromUtf8(process.readAllStandardError());
        run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() != 0)
            run.errors += QStringLiteral("\n(exit code %1)").arg(process.exitCode());
    }
    run.report = (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
                  + QStringLiteral("\n") + run.output + run.errors)
                     .toStdString();
    return run;
}
