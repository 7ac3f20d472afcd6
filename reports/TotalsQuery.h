#pragma once
// The department's load per teacher for a period: one entry per teacher who has load rows in it,
// in name order, and the department's sums. Reads only, on either engine.

#include "LoadTotals.h"
#include "ReportPeriod.h"

#include <QString>
#include <vector>

class Engine;
class EngineSnapshot;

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

// What the totals window shows, read from one moment's state: the years to choose from and the
// totals of the chosen period.
struct TotalsMoment {
    std::vector<int> years;
    DepartmentTotals totals;
};

namespace TotalsQuery {

// The aggregate statement; its parameters ":year" and ":semester" (1 and 2 by position) take
// NULL for any.
QString statement();
// Throws EEngineError when the engine refuses or fails (a sum beyond 64 bits included).
DepartmentTotals read(Engine& engine, const ReportPeriod& period);
// The years that load rows carry, ascending.
std::vector<int> years(Engine& engine);
// The statement of the years; no parameters.
QString yearsStatement();
// The years and the totals of `period` from `snapshot`, which it leaves unfinished; throws as
// read() does.
TotalsMoment readMoment(EngineSnapshot& snapshot, const ReportPeriod& period);

} // namespace TotalsQuery
