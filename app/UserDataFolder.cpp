/*
 * Prepares the menu start: makes the data folder, moves the process into it and, if need be, has
 * an empty database made there. The result tells the caller whether to go on.
 */
#include "UserDataFolder.h"

#include "Dialogs.h"
#include "Exception.h"
#include "NewDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace UserDataFolder {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/tarvelo");
}

bool enter(Dialogs& dialogs, const QString& caption)
{
    const QString folder = path();
    if (!QDir().mkpath(folder))
        throw EDatabaseError(QStringLiteral("Не удаётся создать папку «%1»").arg(folder));
    // The working folder belongs to the whole process, so this has to happen before the caller
    // takes QDir::currentPath() for its settings and engine.
    if (!QDir::setCurrent(folder))
        throw EDatabaseError(QStringLiteral("Не удаётся перейти в папку «%1»").arg(folder));

    const QString database = QDir(folder).filePath(QStringLiteral("db.mdb"));
    if (QFileInfo::exists(database))
        return true;
    const QString question = QStringLiteral("В папке «%1» ещё нет базы данных.\n"
                                            "Создать новую пустую базу данных и начать работу?")
                                 .arg(QDir::toNativeSeparators(folder));
    // Refusing leaves the folder in place and the process inside it; the question comes again at
    // the next start without a database.
    if (!dialogs.ask(caption, question, QStringLiteral("Создать"), QStringLiteral("Выйти")))
        return false;
    NewDatabase::create(database);
    return true;
}

} // namespace UserDataFolder
