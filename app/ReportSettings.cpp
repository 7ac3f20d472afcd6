#include "ReportSettings.h"

#include "DatabaseSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ReportSettings {

QString department(const QString& folder)
{
    const QString path = QDir(folder).absoluteFilePath(DatabaseSettings::fileName());
    if (!QFileInfo::exists(path))
        return QString();
    QSettings file(path, QSettings::IniFormat);
    // An unquoted name with commas comes back as a list of its parts, without the blanks around
    // them; they are joined as a name is written, a blank after each comma.
    const QVariant value = file.value(QStringLiteral("report/department"));
    if (file.status() != QSettings::NoError)
        throw EDatabaseError(QStringLiteral("Файл настроек «%1» не читается").arg(path));
    return (value.typeId() == QMetaType::QStringList
                ? value.toStringList().join(QStringLiteral(", "))
                : value.toString())
        .trimmed();
}

} // namespace ReportSettings
