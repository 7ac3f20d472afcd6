#pragma once
// The one way a test or the benchmark runs a program to its end (a built tool, the program
// itself, a system command): with a bound on the wait, and all it printed kept. A program still
// running at the bound is killed.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

struct ProgramCall {
    QString program{};
    QStringList arguments{};
    QString workingFolder{}; // empty: the current folder
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QByteArray input{}; // written to its standard input, which is closed then
    int timeoutMs = 60000;
    // Runs in the child just before the program starts (to drop root's rights, say).
    std::function<void()> inChild{};
};

struct ProgramRun {
    bool ended = false; // ended by itself within the bound, not by a signal
    int exitCode = -1; // -1 unless it ended
    QString output; // standard output
    QString errors; // standard error
    QString problem; // why it did not start or did not end; empty when it ended
    // The command line, how it ended and all it printed, for a failure message.
    std::string report;

    bool succeeded() const { return ended && exitCode == 0; }
};

ProgramRun runProgram(const ProgramCall& call);
