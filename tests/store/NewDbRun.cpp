#include "NewDbRun.h"

#include <gtest/gtest.h>

ProgramRun newdb(const QStringList& arguments)
{
    // Copies onto the test server may take a while on a busy machine.
    const ProgramRun run =
        runProgram({.program = QStringLiteral(TARVELO_BINARY_DIR "/tools/newdb/newdb"),
                    .arguments = arguments,
                    .timeoutMs = 120000});
    EXPECT_TRUE(run.ended) << run.report;
    return run;
}
