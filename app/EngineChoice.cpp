/*
 * Each function returns an opener, a function that makes the engine when a connection calls it.
 * inFolder picks one of the other two at that moment and passes its arguments on.
 */
#include "EngineChoice.h"

#include "DatabaseSettings.h"
#include "EngineMessages.h"
#include "PostgresEngine.h"
#include "SqliteEngine.h"

namespace EngineChoice {

TADOConnection::EngineOpener databaseFile()
{
    return [](const QString& dataSource, BusyWait& busyWait) -> std::unique_ptr<Engine> {
        if (dataSource.isEmpty())
            throw EngineMessages::ownError(
                QStringLiteral("В строке подключения не указан файл базы данных (Data Source)"));
        return std::make_unique<SqliteEngine>(dataSource, busyWait);
    };
}

TADOConnection::EngineOpener server(const QString& conninfo)
{
    // The string is captured by copy, since the opener may run long after this call; the data
    // source and the busy wait play no part for a server.
    return [conninfo](const QString&, BusyWait&) -> std::unique_ptr<Engine> {
        return std::make_unique<PostgresEngine>(conninfo);
    };
}

TADOConnection::EngineOpener inFolder(const QString& folder)
{
    return [folder](const QString& dataSource, BusyWait& busyWait) {
        // Read inside the opener, so an exception from the settings leaves through the opening of
        // the connection.
        const DatabaseSettings settings = DatabaseSettings::read(folder);
        if (settings.usesPostgresql())
            return server(settings.postgresql())(dataSource, busyWait);
        return databaseFile()(dataSource, busyWait);
    };
}

} // namespace EngineChoice
