#include "DatabaseCopy.h"

#include "EngineMessages.h"
#include "SqliteEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// While another connection holds a write lock, the copy waits and tries again for about as long
// as the program's busy timeout.
constexpr int kBusyRetries = 60;
constexpr int kBusyPauseMs = 50;

EEngineError copyError(const QString& target, const QString& reason)
{
    return EngineMessages::ownError(
        QStringLiteral("Не удалось сохранить копию базы данных в «%1»: %2").arg(target, reason));
}

void copyPages(sqlite3* source, sqlite3* destination)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        throw EngineMessages::ownError(QString::fromUtf8(sqlite3_errmsg(destination)));
    int rc = SQLITE_OK;
    // All pages in one step: the source stays read-locked for that step only, so the copy is one
    // moment's state of the file.
    for (int attempt = 0; attempt < kBusyRetries; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        QThread::msleep(kBusyPauseMs);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw EngineMessages::ownError(QString::fromUtf8(sqlite3_errstr(rc)));
}

} // namespace

namespace DatabaseCopy {

void write(const QString& target, const std::function<void(SqliteEngine& file)>& fill)
{
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    QTemporaryFile temporary(QFileInfo(absoluteTarget).absolutePath() + QStringLiteral("/.")
                             + QFileInfo(absoluteTarget).fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        throw copyError(absoluteTarget, temporary.errorString());
    temporary.close();

    bool closed = false;
    try {
        std::unique_ptr<SqliteEngine> destination = SqliteEngine::create(temporary.fileName());
        fill(*destination);
        closed = destination->close();
    } catch (const Exception& error) {
        throw copyError(absoluteTarget, error.message());
    }
    if (!closed)
        throw copyError(absoluteTarget, QStringLiteral("файл копии не закрывается"));

    // rename() replaces an older file of that name in one step.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(absoluteTarget).constData())
        != 0)
        throw copyError(absoluteTarget, QString::fromLocal8Bit(std::strerror(errno)));
    temporary.setAutoRemove(false);
}

void copy(sqlite3* source, const QString& target)
{
    const QFileInfo targetInfo(target);
    // Renaming the copy over the open file itself would pull it away from every connection.
    const QString sourcePath = QString::fromUtf8(sqlite3_db_filename(source, "main"));
    if (!sourcePath.isEmpty()
        && QFileInfo(sourcePath).canonicalFilePath() == targetInfo.canonicalFilePath())
        throw copyError(targetInfo.absoluteFilePath(),
                        QStringLiteral("это и есть копируемый файл"));
    write(target, [source](SqliteEngine& destination) { copyPages(source, destination.handle()); });
}

void copyFile(const QString& source, const QString& target)
{
    const std::unique_ptr<SqliteEngine> database =
        SqliteEngine::openReadOnly(QFileInfo(source).absoluteFilePath());
    copy(database->handle(), target);
}

} // namespace DatabaseCopy
