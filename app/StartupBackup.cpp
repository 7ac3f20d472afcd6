/*
 * Decides on the GUI thread whether there is a file to copy, then hands the work to a
 * BackgroundCopy and reports its failure. With a server in use m_copy stays null and running() is
 * false. The worker first checks that the file opens as a database, and only then makes the day's
 * copy if it is due.
 */
#include "StartupBackup.h"

#include "DailyBackup.h"
#include "DatabaseSettings.h"
#include "Dialogs.h"
#include "ErrorDisplay.h"
#include "SqliteEngine.h"

#include <QFileInfo>

namespace {

// A file that cannot serve is left to the connection, which says why.
bool isDatabaseFile(const QString& path)
{
    try {
        // The result is dropped at once; only whether opening throws matters.
        SqliteEngine::openReadOnly(path);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool usesServer(const QString& folder)
{
    // A settings file that cannot serve is left to the connection too.
    try {
        return DatabaseSettings::read(folder).usesPostgresql();
    } catch (const Exception&) {
        // True here means "copy nothing", the same outcome as for a server.
        return true;
    }
}

} // namespace

StartupBackup::StartupBackup(const QString& databasePath, const QDate& today)
{
    const QFileInfo database(databasePath);
    if (usesServer(database.absolutePath()))
        return;
    // Path and date are captured by value, and the path is made absolute beforehand, so the worker
    // does not depend on the constructor's arguments or on a later change of the working folder.
    m_copy = std::make_unique<BackgroundCopy>(
        [path = database.absoluteFilePath(), today](CopyProgress& progress) {
            if (isDatabaseFile(path))
                DailyBackup(path).makeIfDue(today, &progress);
        },
        [this] { ended(); });
}

void StartupBackup::ended() const
{
    QString reason;
    try {
        // Returns normally when the copy succeeded; otherwise the handlers below sort the failure.
        // EAbort stands first, so an abandoned copy ends without a box.
        m_copy->rethrowFailure();
        return;
    } catch (const EAbort&) {
        return;
    } catch (const Exception& error) {
        reason = error.message();
    } catch (const std::exception& error) {
        reason = QString::fromLocal8Bit(error.what());
    }
    Dialogs::current().error(
        ErrorDisplay::title(),
        ErrorDisplay::withPeriod(QStringLiteral("Резервная копия базы данных не сделана: ")
                                 + reason));
}
