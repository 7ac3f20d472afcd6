#include "DatabaseCopy.h"

#include "CopyProgress.h"
#include "EngineMessages.h"
#include "ReplacingFile.h"
#include "SqliteEngine.h"
#include "SqliteMessages.h"
#include "SystemReason.h"

#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <memory>
#include <sqlite3.h>

namespace {

// While another connection holds a write lock, the copy waits and tries again for about as long
// as the program's busy timeout.
constexpr int kBusyRetries = 60;
constexpr int kBusyPauseMs = 50;

// A step copies this many pages (1 MiB of 4 KiB pages) with the source read-locked, then lets
// writers in and reports its progress. Between steps SQLite starts the copy again when another
// connection changed the source, and carries over what this connection writes, so the copy is
// still one moment's state of the file.
constexpr int kPagesPerStep = 256;

void copyPages(sqlite3* source, sqlite3* destination, CopyProgress* progress)
{
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        throw SqliteMessages::lastError(destination, sqlite3_errcode(destination));
    // Finished on every path: an abandoned copy rolls the new file back to empty.
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> finish(backup, sqlite3_backup_finish);
    int rc = SQLITE_OK;
    int busyAttempts = 0;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (progress)
            progress->stopIfAbandoned();
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busyAttempts >= kBusyRetries)
                break;
            QThread::msleep(kBusyPauseMs);
            continue;
        }
        busyAttempts = 0;
        if (progress) {
            const int total = sqlite3_backup_pagecount(backup);
            progress->report(total - sqlite3_backup_remaining(backup), total);
        }
    }
    finish.reset();
    if (rc != SQLITE_DONE)
        throw SqliteMessages::lastError(destination, rc);
}

// Why the new file could not be written: the system's reason when SQLite failed to write it,
// otherwise the failure's own text (a row the source refused to give, say).
QString reasonOf(const Exception& error, SqliteEngine* file)
{
    const auto* engineError = dynamic_cast<const EEngineError*>(&error);
    if (!engineError || !file)
        return error.message();
    using Kind = EEngineError::Kind;
    switch (engineError->kind()) {
    case Kind::diskFull:
        // SQLite keeps no system error for a short write; a full disk is what it means.
        return SystemReason::text(ENOSPC);
    case Kind::ioError:
    case Kind::cannotOpen:
    case Kind::readOnly:
        if (const int systemError = sqlite3_system_errno(file->handle()))
            return SystemReason::text(systemError);
        return error.message();
    default:
        return error.message();
    }
}

void fillFile(const QString& path, const QString& target,
              const std::function<void(SqliteEngine& file)>& fill)
{
    std::unique_ptr<SqliteEngine> destination;
    bool closed = false;
    try {
        destination = SqliteEngine::create(path);
        fill(*destination);
        closed = destination->close();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        throw DatabaseCopy::failure(target, reasonOf(error, destination.get()));
    }
    if (!closed)
        throw DatabaseCopy::failure(target, QStringLiteral("файл копии не закрывается"));
}

} // namespace

namespace DatabaseCopy {

EEngineError failure(const QString& target, const QString& reason)
{
    return EngineMessages::ownError(
        QStringLiteral("Не удалось сохранить копию базы данных в «%1»: %2")
            .arg(QFileInfo(target).absoluteFilePath(), reason));
}

void write(const QString& target, const std::function<void(SqliteEngine& file)>& fill)
{
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    try {
        ReplacingFile file(absoluteTarget);
        // SQLite writes the file by its name, checking each write itself. The program's own
        // descriptor is closed first: closing it later would drop SQLite's locks on the file.
        file.close();
        fillFile(file.temporaryPath(), absoluteTarget, fill);
        file.replaceTarget();
    } catch (const EFileError& error) {
        throw DatabaseCopy::failure(absoluteTarget, error.message());
    }
}

void copy(sqlite3* source, const QString& target, CopyProgress* progress)
{
    const QFileInfo targetInfo(target);
    // Renaming the copy over the open file itself would pull it away from every connection.
    const QString sourcePath = QString::fromUtf8(sqlite3_db_filename(source, "main"));
    if (!sourcePath.isEmpty()
        && QFileInfo(sourcePath).canonicalFilePath() == targetInfo.canonicalFilePath())
        throw DatabaseCopy::failure(targetInfo.absoluteFilePath(),
                                    QStringLiteral("это и есть копируемый файл"));
    write(target, [source, progress](SqliteEngine& destination) {
        copyPages(source, destination.handle(), progress);
    });
}

void copyFile(const QString& source, const QString& target, CopyProgress* progress)
{
    const std::unique_ptr<SqliteEngine> database =
        SqliteEngine::openReadOnly(QFileInfo(source).absoluteFilePath());
    copy(database->handle(), target, progress);
}

} // namespace DatabaseCopy
