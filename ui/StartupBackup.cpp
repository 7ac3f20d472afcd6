/*
 * Makes the day's backup when one is due and turns a failed one into an error dialog, so the
 * caller carries on.
 */
#include "StartupBackup.h"

#include "DailyBackup.h"
#include "Dialogs.h"
#include "ErrorDisplay.h"
#include "ReadOnlyDatabase.h"

namespace StartupBackup {

void run(const QString& databasePath, const QDate& today)
{
    try {
        // Only tests that the database opens; if it does not, the run ends without a message.
        const ReadOnlyDatabase probe(databasePath);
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
