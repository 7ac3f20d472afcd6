#pragma once
// One teacher's load sheet for a period: the load rows in the order the load list shows them,
// each with its discipline's name and hours and its remaining hours, and their sums. Reads only,
// on either engine.

#include "LoadTotals.h"
#include "ReportPeriod.h"

#include <QString>
#include <QVariant>
#include <vector>

class Engine;

struct LoadSheetRow {
    QVariant year; // null when not set
    QVariant semester; // null when not set
    QString discipline; // empty when the row has no discipline
    QVariant hours; // the discipline's hours; null without a discipline
    QVariant conducted; // null when not set
    qint64 remaining = 0; // hours less conducted, an empty value counting as 0
};

struct LoadSheet {
    qint64 teacherKey = 0;
    QString teacherName;
    ReportPeriod period;
    std::vector<LoadSheetRow> rows;
    LoadTotals sum;
};

namespace LoadSheetQuery {

// The teacher named by `nameOrKey`: a key, else a full name. Throws EReportError when there is
// no such teacher or the name belongs to several (their keys then tell them apart).
qint64 findTeacher(Engine& engine, const QString& nameOrKey);
// Throws EReportError when there is no teacher with that key; EEngineError on engine failures.
LoadSheet read(Engine& engine, qint64 teacherKey, const ReportPeriod& period);

} // namespace LoadSheetQuery
