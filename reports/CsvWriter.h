#pragma once
// A report as CSV for the spreadsheet programs of a Russian locale: UTF-8 with a byte-order
// mark, ";" between fields, CR LF line ends; the column names, the rows, the totals row. A cell
// that a spreadsheet would run as a formula (it begins with "=", "+", "-", "@", a tab or a
// carriage return) is written with a leading apostrophe; numbers are written as they are.

#include "ReportTable.h"

#include <QByteArray>
#include <QString>

namespace CsvWriter {

QByteArray toCsv(const ReportTable& table);
// Writes the whole file or nothing; throws EReportError naming the file on failure.
void write(const ReportTable& table, const QString& path);

} // namespace CsvWriter
