#include "NewDatabase.h"

#include "DatabaseSchema.h"
#include "Exception.h"
#include "SqliteEngine.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace NewDatabase {

void create(const QString& path, const std::optional<DemoSize>& demo)
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // A missing folder on the way is made; one that cannot be made fails at the file below.
    QDir().mkpath(QFileInfo(absolutePath).absolutePath());
    // Made exclusively, so a file that appears meanwhile is not overwritten either.
    const int descriptor = ::open(QFile::encodeName(absolutePath).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int error = errno;
        if (error == EEXIST)
            throw EDatabaseError(QStringLiteral("Файл «%1» уже существует; он не будет перезаписан")
                                     .arg(absolutePath));
        throw EDatabaseError(QStringLiteral("Не удаётся создать файл «%1»: %2")
                                 .arg(absolutePath, SystemReason::text(error)));
    }
    ::close(descriptor);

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
