#pragma once
// The program's command line. "--version", "--help" and "--check-config" print and end the
// program before any window is made; "--user-data" starts it in the user's data folder (the desktop
// menu's start); every other argument is ignored.

#include <QString>
#include <QStringList>

enum class StartMode { InWorkingFolder, InUserDataFolder, PrintVersion, PrintHelp, CheckConfig };

// The first of "--version", "--help", "--check-config" found decides; else "--user-data" anywhere;
// else a start in the working folder.
StartMode startModeOf(const QStringList& arguments);
// The arguments after the program's name, read before any Qt application exists.
QStringList argumentsOf(int argc, char** argv);

// "Tarvelo 1.2.3" and a line break.
QString versionText();
// What the program does with its arguments, for "--help".
QString helpText();
