#pragma once
// The keys of the [Desktop Entry] group of a desktop entry file, as the menu reads them.

#include <QMap>
#include <QString>

// Keys with their values, localised keys ("Name[ru]") as they are written; empty when the file
// cannot be read.
QMap<QString, QString> readDesktopEntry(const QString& path);
