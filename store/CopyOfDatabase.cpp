#include "CopyOfDatabase.h"

#include "ServerCopy.h"
#include "TADOConnection.h"

namespace CopyOfDatabase {

void save(TADOConnection& connection, const QString& target)
{
    connection.open();
    Engine& engine = *connection.engine();
    if (!engine.copyAsFile(target))
        ServerCopy::save(engine, target);
}

} // namespace CopyOfDatabase
