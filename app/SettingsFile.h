#pragma once
// The settings file tarvelo.conf as QSettings reads an INI file, every section of it parsed on
// each reading. QSettings keeps a file it has parsed for the rest of the process and reports a
// fault of its format only to its first reader, so each reading here parses a private copy.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class SettingsFile {
public:
    // Throws EDatabaseError naming `path` when the file cannot be read or is no INI file.
    static SettingsFile read(const QString& path);

    // Every key, "section/name", or "name" for a key outside every section.
    QStringList keys() const { return m_values.keys(); }
    QVariant value(const QString& key) const { return m_values.value(key); }

private:
    QMap<QString, QVariant> m_values;
};
