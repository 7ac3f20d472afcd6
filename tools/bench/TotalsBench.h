#pragma once
// The totals of one year, as the totals window reads and shows them, against the raw engine
// running the same aggregate statement (SQLite, or libpq when `conninfo` names the server the
// program works on); prints "totals SIZE OURS_MS RAW_MS RATIO".

#include "BenchDatabase.h"

#include <QString>

void measureTotals(const BenchSize& size, const QString& databasePath,
                   const QString& conninfo = QString());
