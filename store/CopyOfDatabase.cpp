/*
 * Chooses the way of copying by the engine's actual type and returns it as work to run later.
 */
#include "CopyOfDatabase.h"

#include "ServerCopy.h"
#include "SqliteEngine.h"
#include "TADOConnection.h"

namespace CopyOfDatabase {

BackgroundCopy::Work prepare(TADOConnection& connection, const QString& target)
{
    connection.open();
    Engine& engine = *connection.engine();
    // The lambda holds the path by value, so the work does not touch the connection from another
    // thread.
    if (const auto* file = dynamic_cast<const SqliteEngine*>(&engine))
        return [source = file->filePath(), target](CopyProgress& progress) {
            SqliteEngine::copyFile(source, target, &progress);
        };
    return ServerCopy::prepare(engine, target);
}

void save(TADOConnection& connection, const QString& target)
{
    CopyProgress progress;
    prepare(connection, target)(progress);
}

} // namespace CopyOfDatabase
