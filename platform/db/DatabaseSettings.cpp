#include "DatabaseSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <libpq-fe.h>

namespace {

// Whether libpq would find a password in the connection string itself.
bool namesPassword(const QString& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options)
        return false; // libpq says what is wrong with it when the connection is made
    bool found = false;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (qstrcmp(option->keyword, "password") == 0 && option->val && *option->val)
            found = true;
    }
    PQconninfoFree(options);
    return found;
}

} // namespace

DatabaseSettings DatabaseSettings::read(const QString& folder)
{
    DatabaseSettings settings;
    const QString path = QDir(folder).absoluteFilePath(fileName());
    if (!QFileInfo::exists(path))
        return settings;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw EDatabaseError(QStringLiteral("Файл настроек «%1» не читается").arg(path));
    // An unquoted value with commas (several hosts) comes back as a list of its parts.
    const QVariant value = file.value(QStringLiteral("database/postgresql"));
    settings.m_postgresql =
        (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                  : value.toString())
            .trimmed();
    if (file.status() != QSettings::NoError)
        throw EDatabaseError(QStringLiteral("Файл настроек «%1» не читается").arg(path));
    if (namesPassword(settings.m_postgresql))
        throw EDatabaseError(
            QStringLiteral(
                "В файле настроек «%1» записан пароль. Пароль хранится не там, а в файле "
                "паролей ~/.pgpass (права 0600); уберите его из строки подключения")
                .arg(path));
    return settings;
}
