/*
 * The type of the open connection's engine decides the way of copying: a SqliteEngine is copied
 * through its handle, and for any other the cast gives null and ServerCopy does the work.
 */
#include "CopyOfDatabase.h"

#include "DatabaseCopy.h"
#include "ServerCopy.h"
#include "SqliteEngine.h"
#include "TADOConnection.h"

namespace CopyOfDatabase {

void save(TADOConnection& connection, const QString& target)
{
    connection.open();
    if (auto* file = dynamic_cast<SqliteEngine*>(connection.engine()))
        DatabaseCopy::copy(file->handle(), target);
    else
        ServerCopy::save(connection.serverConnection(), target);
}

} // namespace CopyOfDatabase
