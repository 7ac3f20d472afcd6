/*
 * Builds the program's forms on a given folder's database and, once shown, handles events for a
 * fixed time so they can settle. The working folder and the engine opener are set before any form
 * is created.
 */
#include "ProgramWindows.h"

#include "EngineChoice.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr int kSettlingMs = 200;

} // namespace

ProgramWindows::ProgramWindows(const QString& folder)
{
    QDir::setCurrent(folder);
    TADOConnection::setEngineOpener(EngineChoice::inFolder(folder));
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1, QStringLiteral("Form1"));
    Application->CreateForm(DataModule2, QStringLiteral("DataModule2"));
    Application->CreateForm(Form3, QStringLiteral("Form3"));
}

void ProgramWindows::show()
{
    Form1->show();
    settle();
}

// Clears the global pointers only; nothing is deleted here.
ProgramWindows::~ProgramWindows()
{
    Form1 = nullptr;
    Form3 = nullptr;
    DataModule2 = nullptr;
}

void ProgramWindows::settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kSettlingMs) {
        QCoreApplication::processEvents();
        // The short sleep keeps the wait from using a full core.
        QThread::msleep(5);
    }
}
