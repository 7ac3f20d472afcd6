#pragma once
// Writes a report file whole or not at all: an older file of that name stays as it was when the
// write fails.

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace ReportFile {

// Throws EReportError naming the file and the reason.
void write(const QString& path, const QByteArray& contents);
// The same for a file written piece by piece: `writeTo` writes it into the device handed to it,
// which passes the bytes on to the disk as they come, so the file is never held in memory whole.
// Throws EReportError naming the file and the reason, or what `writeTo` throws.
void write(const QString& path, const std::function<void(QIODevice&)>& writeTo);

} // namespace ReportFile
