#pragma once
// A report laid out for paper: A4 pages, a font with Cyrillic, the title and the lines under it,
// the table with its numbers aligned right and its headings on every page, overrun rows in red
// and the totals row in bold.
// Needs a QGuiApplication (fonts); uses no widgets.

#include "ReportTable.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;

namespace ReportDocument {

std::unique_ptr<QTextDocument> make(const ReportTable& table);
// Lays the report out on `device` (a PDF writer or a printer) page by page, on its own page
// size (the printer's, as chosen in the print dialog).
void print(const ReportTable& table, QPagedPaintDevice& device);
// The report as a PDF file's bytes, on A4.
QByteArray toPdf(const ReportTable& table);
// Writes the whole file or nothing; throws EReportError naming the file on failure.
void writePdf(const ReportTable& table, const QString& path);

} // namespace ReportDocument
