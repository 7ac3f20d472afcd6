// The main program: makes today's backup of the database file, then the main window, the data
// module and the disciplines window, in this order, and runs the event loop. An error escaping
// these steps ends the program with the "Application Error" box and exit code 1.

#include "StartupBackup.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    try {
        Application->Initialize();
        StartupBackup::run();
        Application->MainFormOnTaskBar = true;
        Application->CreateForm(Form1, QStringLiteral("Form1"));
        Application->CreateForm(DataModule2, QStringLiteral("DataModule2"));
        Application->CreateForm(Form3, QStringLiteral("Form3"));
        return Application->Run();
    } catch (const std::exception& error) {
        return Application->fatal(error);
    }
}
