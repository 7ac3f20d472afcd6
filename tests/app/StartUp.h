#pragma once
// The program's start-up, made in this process with the program's own classes and order, and
// the real program started as a user would start it.

#include "RecordingDialogs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TApplication;

// Makes Form1, DataModule2 and Form3 as the main program does, in the current working folder,
// and returns the boxes shown meanwhile. `check` sees the made application before it ends.
std::vector<RecordingDialogs::Box> startInProcess(const std::function<void(TApplication&)>& check);

struct DisplayedRun {
    bool finished = false;
    int exitCode = -1;
    QStringList captions;
    QStringList texts;
    QString errorOutput; // all the program wrote to stderr, for failure messages
};

// Starts `executable` in `folder` on an Xvfb display of its own with its boxes logged and closed
// by themselves, then its main window closed; waits for its end.
DisplayedRun runOnDisplay(const QString& executable, const QString& folder);

QString builtProgram();
