#pragma once
// What a window does with a report the user asked for: save it as CSV or PDF to a file the user
// chooses, or print it through the print dialog (which also offers a PDF file in its place).
// A cancelled dialog does nothing; a failure is thrown (EReportError) for the error display.

#include "ReportLetterhead.h"
#include "ReportTable.h"

#include <functional>

class QWidget;

namespace ReportActions {

// `baseName` suggests the file's name, without its extension (for a print, the document's name
// that the print dialog offers for a file).
void saveCsv(QWidget* parent, const ReportTable& table, const QString& baseName);
void savePdf(QWidget* parent, const ReportTable& table, const QString& baseName);
void print(QWidget* parent, const ReportTable& table, const QString& baseName);

// Where the department's name on every page comes from, asked at each print or PDF (the program
// hands its reading of tarvelo.conf); none set: no name is printed.
void setDepartmentSource(std::function<QString()> source);
// The department's name and today.
ReportLetterhead letterhead();

} // namespace ReportActions
