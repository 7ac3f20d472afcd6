/*
 * Copies a server database into a new SQLite file in two steps. prepare() takes the snapshot at
 * once and returns a function that does the slow part later, reading from that snapshot alone. The
 * function shares ownership of the snapshot, which therefore lives as long as the work does.
 */
#include "ServerCopy.h"

#include "DatabaseCopy.h"
#include "DatabaseSchema.h"
#include "Engine.h"
#include "SqlName.h"
#include "SqliteEngine.h"

namespace {

// Rows between two looks at whether the copy is abandoned.
constexpr long long kRowsPerStep = 4096;

void copyTable(EngineSnapshot& source, SqliteEngine& file, const DatabaseSchema::Table& table,
               CopyProgress& progress)
{
    QStringList columns;
    QStringList placeholders;
    for (const DatabaseSchema::Column& column : table.columns) {
        columns << SqlName::quoted(column.name);
        placeholders << QStringLiteral("?");
    }
    const QString name = SqlName::quoted(table.name);
    const QString columnList = columns.join(QStringLiteral(", "));
    const std::unique_ptr<EngineStatement> insert =
        file.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(name, columnList, placeholders.join(QStringLiteral(", "))));
    // The same column list serves the SELECT and the INSERT, so value i of a row belongs to
    // placeholder i + 1.
    source.forEachRow(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columnList, name, columns.front()),
        [&insert, &progress](const RowValues& row) {
            for (size_t i = 0; i < row.size(); ++i)
                insert->bind(int(i) + 1, row[i]);
            insert->execute();
            // The number of rows is not known beforehand: the total stays 0.
            const long long done = progress.done() + 1;
            progress.report(done, 0);
            // The count runs on across tables, so the check comes at rows 4096, 8192 and so on of
            // the whole copy.
            if (done % kRowsPerStep == 0)
                progress.stopIfAbandoned();
        });
}

} // namespace

namespace ServerCopy {

BackgroundCopy::Work prepare(Engine& source, const QString& target)
{
    std::shared_ptr<EngineSnapshot> snapshot;
    try {
        snapshot = source.snapshot();
    } catch (const Exception& error) {
        throw DatabaseCopy::failure(target, error.message());
    }
    return [snapshot, target](CopyProgress& progress) {
        SqliteEngine::writeNewFile(target, [&snapshot, &progress](SqliteEngine& file) {
            // The transaction stays open after the schema is made, so tables and rows are
            // committed together below.
            file.executeScript(QStringLiteral("BEGIN;\n") + DatabaseSchema::sqlite());
            for (const DatabaseSchema::Table& table : DatabaseSchema::tables())
                copyTable(*snapshot, file, table, progress);
            // The snapshot is finished before the commit, so an error raised here leaves the
            // file's rows uncommitted.
            snapshot->finish();
            file.executeScript(QStringLiteral("COMMIT"));
        });
    };
}

} // namespace ServerCopy
