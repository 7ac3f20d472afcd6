#pragma once
// The names offered for a report's file, without an extension, saying what the file holds:
// "сводка-2025-семестр1", "лист-нагрузки-Иванов Пётр-2025". A teacher's name is made safe for a
// file name: it never adds a folder to the path.

#include "ReportPeriod.h"

#include <QString>

namespace ReportFileNames {

QString totals(const ReportPeriod& period);
QString loadSheet(const QString& teacherName, const ReportPeriod& period);

} // namespace ReportFileNames
