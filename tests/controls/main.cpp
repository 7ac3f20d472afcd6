// One Qt application for the whole test program. A complaint of a QAbstractItemModelTester
// (attached to every grid model in these tests) fails the running test.

#include <QApplication>
#include <QByteArray>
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

} // namespace

int main(int argc, char** argv)
{
    // Also when run by hand or for test discovery: the windows never need a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    s_previous = qInstallMessageHandler(failOnModelTesterComplaint);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
