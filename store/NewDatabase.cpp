#include "NewDatabase.h"

#include "DatabaseSchema.h"
#include "Exception.h"
#include "SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace NewDatabase {

void create(const QString& path, const std::optional<DemoSize>& demo)
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // A missing folder on the way is made; one that cannot be made fails at the file below.
    QDir().mkpath(QFileInfo(absolutePath).absolutePath());
    // Made exclusively, so a file that appears meanwhile is not overwritten either.
    QFile file(absolutePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.exists())
            throw EDatabaseError(QStringLiteral("Файл «%1» уже существует; он не будет перезаписан")
                                     .arg(absolutePath));
        throw EDatabaseError(QStringLiteral("Не удаётся создать файл «%1»: %2")
                                 .arg(absolutePath, file.errorString()));
    }
    file.close();

    std::unique_ptr<SqliteEngine> db;
    try {
        db = SqliteEngine::create(absolutePath);
        db->executeScript(QStringLiteral("BEGIN;\n") + DatabaseSchema::sqlite()
                          + QStringLiteral("\nCOMMIT;"));
        if (demo)
            addDemoRows(*db, *demo);
    } catch (...) {
        db.reset();
        QFile::remove(absolutePath);
        throw;
    }
}

} // namespace NewDatabase
