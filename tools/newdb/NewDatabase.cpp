/*
 * Makes the database file exclusively, then fills it through SQLite with the schema and, if asked,
 * demo rows; a failure after the file was made removes it again before the exception goes on to
 * the caller.
 */
#include "NewDatabase.h"

#include "DatabaseSchema.h"
#include "EngineMessages.h"
#include "Exception.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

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
            throw EDatabaseError(QStringLiteral("Файл «%1» уже существует; он не будет перезаписан").arg(absolutePath));
        throw EDatabaseError(QStringLiteral("Не удаётся создать файл «%1»: %2").arg(absolutePath, file.errorString()));
    }
    file.close();

    sqlite3* handle = nullptr;
    // No SQLITE_OPEN_CREATE: the file exists already, and SQLite takes a file of zero length as an
    // empty database.
    const int rc = sqlite3_open_v2(absolutePath.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    // Owned before `rc` is looked at, because a failed open usually still yields a handle that
    // must be closed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(handle, sqlite3_close_v2);
    try {
        if (rc != SQLITE_OK)
            throw EngineMessages::lastError(handle, rc);
        const QByteArray script = "BEGIN;\n" + DatabaseSchema::sqlite().toUtf8() + "\nCOMMIT;";
        char* error = nullptr;
        if (const int execRc = sqlite3_exec(db.get(), script.constData(), nullptr, nullptr, &error); execRc != SQLITE_OK) {
            // The text is freed unused, since lastError gets the connection itself.
            sqlite3_free(error);
            throw EngineMessages::lastError(db.get(), execRc);
        }
        if (demo)
            addDemoRows(db.get(), *demo);
    } catch (...) {
        // Closed before the removal, as Windows does not delete a file that SQLite still holds
        // open.
        db.reset();
        QFile::remove(absolutePath);
        throw;
    }
}

} // namespace NewDatabase
