// The data module hands the errors of its own rules to the program's sink, the error display,
// as it does in the program, so the tests see the boxes a user would.

#include "ErrorDisplaySink.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    installErrorDisplaySink();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
