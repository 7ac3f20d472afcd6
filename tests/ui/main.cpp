// One Qt application for the whole test program, of the same class as the program's: every
// application object made by a test runs on it. Windows are offscreen unless told otherwise,
// also when the build lists the tests.

#include "TQtApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TQtApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
