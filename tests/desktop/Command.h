#pragma once
// Runs a command of the system (cmake, cpack, dpkg-deb, the validators) to its end, with a bound
// on the wait, and keeps what it printed.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CommandRun {
    bool ok = false; // ended by itself with exit code 0
    QString output; // standard output
    QString errors; // standard error, or why it did not run
    // The command line and all it printed, for a failure message.
    std::string report;
};

CommandRun
runCommand(const QString& program, const QStringList& arguments, int timeoutMs = 300000,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
