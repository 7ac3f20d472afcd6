#pragma once
// Next year's load: every load row of one year copied into the next with its teacher, discipline
// and semester and no hours conducted, except the rows that the next year already has. One
// transaction: every copy arrives, or none does. The same text runs on both engines.

#include <QtGlobal>

class Engine;

struct CarryOverCount {
    qint64 copied = 0;
    qint64 skipped = 0; // rows of the year whose like the next year already had
};

namespace LoadCarryOver {

// The years a carry-over can start from: the next one still fits a year column.
bool acceptsYear(int fromYear);
// Copies the load rows of `fromYear` into `fromYear + 1`, which acceptsYear() must allow. Throws
// EEngineError; nothing is copied then.
CarryOverCount run(Engine& engine, int fromYear);

} // namespace LoadCarryOver
