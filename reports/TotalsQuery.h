#pragma once
// The department's load per teacher for a period: one entry per teacher who has load rows in it,
// in name order, and the department's sums. Reads only.

#include "LoadTotals.h"
#include "ReportPeriod.h"

#include <QString>
#include <vector>

struct sqlite3;

struct TeacherTotals {
    qint64 key = 0;
    QString name;
    LoadTotals load;
};

struct DepartmentTotals {
    ReportPeriod period;
    std::vector<TeacherTotals> teachers;
    LoadTotals sum;
};

namespace TotalsQuery {

// The aggregate statement; parameter 1 is the year, 2 the semester, NULL meaning any.
QString statement();
// Throws EEngineError when the engine refuses or fails (a sum beyond 64 bits included).
DepartmentTotals read(sqlite3* db, const ReportPeriod& period);
// The years that load rows carry, ascending.
std::vector<int> years(sqlite3* db);

} // namespace TotalsQuery
