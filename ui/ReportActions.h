#pragma once
// What a window does with a report the user asked for: save it as CSV or PDF to a file the user
// chooses, or print it through the print dialog (which also offers a PDF file in its place).
// A cancelled dialog does nothing; a failure is thrown (EReportError) for the error display.

#include "ReportTable.h"

class QWidget;

namespace ReportActions {

// `baseName` suggests the file's name, without its extension.
void saveCsv(QWidget* parent, const ReportTable& table, const QString& baseName);
void savePdf(QWidget* parent, const ReportTable& table, const QString& baseName);
void print(QWidget* parent, const ReportTable& table);

} // namespace ReportActions
