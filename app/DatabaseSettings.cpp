/*
 * Reads the server's connection string from the settings file and refuses one with a password. An
 * empty string stands for the embedded database file.
 */
#include "DatabaseSettings.h"

#include "PostgresConnection.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>

DatabaseSettings DatabaseSettings::read(const QString& folder)
{
    DatabaseSettings settings;
    const QString path = QDir(folder).absoluteFilePath(fileName());
    if (!QFileInfo::exists(path))
        return settings;
    // An unquoted value with commas (several hosts) comes back as a list of its parts.
    const QVariant value =
        SettingsFile::read(path).value(section() + QLatin1Char('/') + postgresqlKey());
    // For host=a,b dbname=x the parts are "host=a" and "b dbname=x", and the comma joins them
    // again. A value of blanks only is trimmed to empty, so it counts as no server.
    settings.m_postgresql =
        (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                  : value.toString())
            .trimmed();
    if (PostgresConnection::namesPassword(settings.m_postgresql))
        throw EDatabaseError(
            QStringLiteral(
                "В файле настроек «%1» записан пароль. Пароль хранится не там, а в файле "
                "паролей ~/.pgpass (права 0600); уберите его из строки подключения")
                .arg(path));
    return settings;
}
