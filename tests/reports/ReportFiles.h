#pragma once
// Reading written reports back: CSV split into fields as a spreadsheet program would, PDF
// turned into text and page facts by poppler's tools.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace ReportFiles {

QByteArray readAll(const QString& path);
// Fields per line of CSV text with ";" separators and quoted fields; no BOM.
std::vector<QStringList> parseCsv(const QString& text);
// The output of a poppler tool (pdftotext, pdfinfo) run on `pdf`; fails the test on an error.
QString popplerOutput(const QString& tool, const QStringList& arguments);

} // namespace ReportFiles
