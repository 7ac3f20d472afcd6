#include "ReportSettings.h"

#include "DatabaseSettings.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace ReportSettings {

QString department(const QString& folder)
{
    const QString path = QDir(folder).absoluteFilePath(DatabaseSettings::fileName());
    if (!QFileInfo::exists(path))
        return QString();
    // An unquoted name with commas comes back as a list of its parts, without the blanks around
    // them; they are joined as a name is written, a blank after each comma.
    const QVariant value = SettingsFile::read(path).value(QStringLiteral("report/department"));
    return (value.typeId() == QMetaType::QStringList
                ? value.toStringList().join(QStringLiteral(", "))
                : value.toString())
        .trimmed();
}

} // namespace ReportSettings
