/*
 * Reads the bytes itself, writes them to a temporary file under a fresh name and lets QSettings
 * parse that. The values are then taken over into a map, so nothing depends on the temporary file
 * afterwards.
 */
#include "SettingsFile.h"

#include "Exception.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

namespace {

EDatabaseError unreadable(const QString& path)
{
    return EDatabaseError(QStringLiteral("Файл настроек «%1» не читается").arg(path));
}

} // namespace

SettingsFile SettingsFile::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(path);
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw unreadable(path);

    QTemporaryFile copy;
    // The flush matters because QSettings opens the copy by name and would miss bytes still held
    // in this object's buffer.
    if (!copy.open() || copy.write(text) != text.size() || !copy.flush())
        throw EDatabaseError(
            QStringLiteral("Файл настроек «%1» не прочитан: не удалось сделать его временную копию")
                .arg(path));
    QSettings parsed(copy.fileName(), QSettings::IniFormat);
    SettingsFile settings;
    for (const QString& key : parsed.allKeys())
        settings.m_values.insert(key, parsed.value(key));
    if (parsed.status() != QSettings::NoError)
        throw unreadable(path);
    return settings;
}
