// The main program: chooses the engine that the working folder's tarvelo.conf names (the
// database file db.mdb when it names none), shows once what in that file it does not read,
// makes the main window, the data module and the disciplines window, in this order, and runs the
// event loop; today's backup of the database file starts in the background once the main window
// has been painted. An error escaping these steps ends the program with the "Application Error"
// box and exit code 1.
// "--version", "--help" and "--check-config" (what the working folder's tarvelo.conf says) print
// and end before anything else; "--user-data", which the desktop menu passes, first moves to the
// user's data folder and offers to make a database there.

#include "BackupAfterShow.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "EngineChoice.h"
#include "ErrorDisplay.h"
#include "QtTranslations.h"
#include "ReportActions.h"
#include "ReportSettings.h"
#include "SettingsReview.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "UserDataFolder.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    const StartMode mode = startModeOf(argumentsOf(argc, argv));
    if (mode == StartMode::PrintVersion || mode == StartMode::PrintHelp) {
        const QString text = mode == StartMode::PrintVersion ? versionText() : helpText();
        std::fputs(qUtf8Printable(text), stdout);
        return 0;
    }
    if (mode == StartMode::CheckConfig) {
        const SettingsReview::Verdict verdict = SettingsReview::verdict(QDir::currentPath());
        std::fputs(qUtf8Printable(verdict.text + QLatin1Char('\n')),
                   verdict.fine ? stdout : stderr);
        return verdict.fine ? 0 : 1;
    }

    TApplication application(argc, argv);
    const auto translations = installQtTranslations(QLocale::system());
    try {
        Application->DesktopEntry = QStringLiteral(TARVELO_APP_ID);
        Application->Initialize();
        if (mode == StartMode::InUserDataFolder) {
            bool entered = false;
            if (!ErrorDisplay::guard([&] {
                    entered = UserDataFolder::enter(Dialogs::current(), Application->Title());
                }))
                return 1;
            if (!entered)
                return 0;
        }
        TADOConnection::setEngineOpener(EngineChoice::inFolder(QDir::currentPath()));
        SettingsReview::showAtStart(QDir::currentPath(), Application->Title());
        ReportActions::setDepartmentSource(
            [folder = QDir::currentPath()] { return ReportSettings::department(folder); });
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(Form1, QStringLiteral("Form1"));
        Application->CreateForm(DataModule2, QStringLiteral("DataModule2"));
        Application->CreateForm(Form3, QStringLiteral("Form3"));
        // Closing the window before the day's backup ends abandons it.
        const BackupAfterShow backup(Form1);
        return Application->Run();
    } catch (const std::exception& error) {
        return Application->fatal(error);
    }
}
