#include "ReportFile.h"

#include "ReportError.h"

#include <QFileInfo>
#include <QSaveFile>

namespace ReportFile {

void write(const QString& path, const QByteArray& contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()
        || !file.commit())
        throw EReportError(QStringLiteral("Не удалось записать файл «%1»: %2")
                               .arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
}

} // namespace ReportFile
