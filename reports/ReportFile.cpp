#include "ReportFile.h"

#include "ReplacingFile.h"
#include "ReportError.h"

#include <QFileInfo>

namespace ReportFile {

void write(const QString& path, const QByteArray& contents)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    try {
        ReplacingFile file(target);
        file.write(contents);
        file.replaceTarget();
    } catch (const EFileError& error) {
        throw EReportError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(target, error.message()));
    }
}

} // namespace ReportFile
