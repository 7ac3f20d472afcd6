#pragma once
// The totals of one year, as the totals window reads and shows them, against raw SQLite running
// the same aggregate statement; prints "totals SIZE OURS_MS RAW_MS RATIO".

#include "BenchDatabase.h"

#include <QString>

void measureTotals(const BenchSize& size, const QString& databasePath);
