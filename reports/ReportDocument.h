#pragma once
// A report on paper: every page with the department's name, the title and the lines under it
// (the teacher, the period), the column headings, a page's share of the rows, the day printed
// and "Страница N из M"; the signature lines after the table. Each page is drawn and handed to
// the device before the next one, so time and memory grow with the rows and no faster.
// Needs a QGuiApplication (fonts); uses no widgets.

#include "ReportLetterhead.h"
#include "ReportTable.h"

#include <QString>

class QPagedPaintDevice;

namespace ReportDocument {

// Draws the report on `device` (a PDF writer or a printer) on its own page size (the printer's,
// as chosen in the print dialog), turned to landscape when the columns need it. Throws
// EReportError when the device cannot be painted on.
void print(const ReportTable& table, const ReportLetterhead& letterhead, QPagedPaintDevice& device);
// Writes the report as a PDF file on A4, each page to the disk as it is finished; the whole file
// or nothing. Throws EReportError naming the file on failure.
void writePdf(const ReportTable& table, const ReportLetterhead& letterhead, const QString& path);

} // namespace ReportDocument
