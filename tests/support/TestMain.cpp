// The main of every test program: one Qt application for the whole program, of the program's own
// class, so every application object made by a test runs on it and windows can be made. Windows
// of this process are offscreen unless told otherwise, also when the build lists the tests; a
// program that a test starts gets the environment that test gives it. A complaint of a
// QAbstractItemModelTester (attached to every grid model in the tests) fails the running test.
// As in the program, errors that data code raises are shown by the error display; every test
// starts with connections opening the database file their connection string names, and a test
// on a server chooses it itself. The user's settings are read from and written to a folder of
// the test program's own, never the user's.

#include "EngineChoice.h"
#include "ErrorDisplaySink.h"
#include "TADOConnection.h"
#include "TQtApplication.h"

#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler s_previous = nullptr;

void failOnModelTesterComplaint(QtMsgType type, const QMessageLogContext& context,
                                const QString& message)
{
    if (context.category && QByteArray(context.category) == "qt.modeltest" && type != QtDebugMsg)
        ADD_FAILURE() << "QAbstractItemModelTester: " << message.toStdString();
    s_previous(type, context, message);
}

class DatabaseFileFirst : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        TADOConnection::setEngineOpener(EngineChoice::databaseFile());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TQtApplication application(argc, argv);
    const QTemporaryDir userSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings.path());
    s_previous = qInstallMessageHandler(failOnModelTesterComplaint);
    installErrorDisplaySink();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DatabaseFileFirst);
    return RUN_ALL_TESTS();
}
