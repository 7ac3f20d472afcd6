#pragma once
// Writes a finished report file whole or not at all: an older file of that name stays as it was
// when the write fails.

#include <QByteArray>
#include <QString>

namespace ReportFile {

// Throws EReportError naming the file and the reason.
void write(const QString& path, const QByteArray& contents);

} // namespace ReportFile
