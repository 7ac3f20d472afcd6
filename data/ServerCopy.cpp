/*
 * Loads a new SQLite file table by table: the schema script creates the tables, then each server
 * row passes straight from the snapshot's SELECT into a prepared INSERT. One SQLite transaction
 * spans schema and rows, so an exception on the way skips the COMMIT.
 */
#include "ServerCopy.h"

#include "DatabaseCopy.h"
#include "DatabaseSchema.h"
#include "EngineMessages.h"
#include "EngineSchema.h"
#include "PostgresSnapshot.h"
#include "Statement.h"

#include <sqlite3.h>

namespace {

void runScript(sqlite3* file, const QString& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(file, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // Freed before the check so that the throw cannot leak it; sqlite3_free accepts null.
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw EngineMessages::lastError(file, rc);
}

void copyTable(PostgresSnapshot& server, sqlite3* file, const DatabaseSchema::Table& table)
{
    // One column list serves both SELECT and INSERT, so values match by position whatever order
    // the server's table has.
    QStringList columns;
    QStringList placeholders;
    for (const DatabaseSchema::Column& column : table.columns) {
        columns << EngineSchema::quoted(column.name);
        placeholders << QStringLiteral("?");
    }
    const QString name = EngineSchema::quoted(table.name);
    const QString columnList = columns.join(QStringLiteral(", "));
    Statement insert(file, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(name, columnList, placeholders.join(QStringLiteral(", "))));
    server.forEachRow(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columnList, name, columns.front()),
        [&insert](const RowValues& row) {
            // SQLite numbers parameters from 1: row[0] binds to parameter 1.
            for (size_t i = 0; i < row.size(); ++i)
                insert.bind(int(i) + 1, row[i]);
            insert.execute();
        });
}

} // namespace

namespace ServerCopy {

void save(const QString& conninfo, const QString& target)
{
    DatabaseCopy::write(target, [&conninfo](sqlite3* file) {
        PostgresSnapshot server(conninfo);
        runScript(file, QStringLiteral("BEGIN;\n") + DatabaseSchema::sqlite());
        for (const DatabaseSchema::Table& table : DatabaseSchema::tables())
            copyTable(server, file, table);
        // Ends the server read before COMMIT, so a failure here leaves the rows uncommitted.
        server.finish();
        runScript(file, QStringLiteral("COMMIT"));
    });
}

} // namespace ServerCopy
