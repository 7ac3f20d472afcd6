#include "StartupBackup.h"

#include "DailyBackup.h"
#include "DatabaseSettings.h"
#include "Dialogs.h"
#include "ErrorDisplay.h"
#include "SqliteEngine.h"

#include <QFileInfo>

namespace StartupBackup {

void run(const QString& databasePath, const QDate& today)
{
    // A settings file that cannot serve is left to the connection too.
    try {
        if (DatabaseSettings::read(QFileInfo(databasePath).absolutePath()).usesPostgresql())
            return;
        const std::unique_ptr<SqliteEngine> probe =
            SqliteEngine::openReadOnly(QFileInfo(databasePath).absoluteFilePath());
    } catch (const Exception&) {
        return;
    }
    try {
        DailyBackup(databasePath).makeIfDue(today);
    } catch (const Exception& error) {
        Dialogs::current().error(
            ErrorDisplay::title(),
            ErrorDisplay::withPeriod(QStringLiteral("Резервная копия базы данных не сделана: ")
                                     + error.message()));
    }
}

} // namespace StartupBackup
