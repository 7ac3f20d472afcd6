/*
 * Keeps one folder string for the process and builds suggested save paths from it, using the
 * documents folder while that string is empty.
 */
#include "SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& lastFolder()
{
    static QString folder;
    return folder;
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation gives an empty string when no such place can be determined; the home folder
    // then stands in.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

namespace SaveFolder {

QString suggestedPath(const QString& fileName)
{
    const QString folder = lastFolder().isEmpty() ? documentsFolder() : lastFolder();
    return QDir(folder).filePath(fileName);
}

void remember(const QString& chosenPath)
{
    if (!chosenPath.isEmpty())
        lastFolder() = QFileInfo(chosenPath).absolutePath();
}

} // namespace SaveFolder
