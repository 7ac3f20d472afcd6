// One Qt application for the test program; its own windows, if any, stay offscreen. The programs
// the tests start get the display of the tests' Xvfb server instead.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
