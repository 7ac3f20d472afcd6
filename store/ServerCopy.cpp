#include "ServerCopy.h"

#include "DatabaseSchema.h"
#include "Engine.h"
#include "SqlName.h"
#include "SqliteEngine.h"

namespace {

void copyTable(EngineSnapshot& source, SqliteEngine& file, const DatabaseSchema::Table& table)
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
    source.forEachRow(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columnList, name, columns.front()),
        [&insert](const RowValues& row) {
            for (size_t i = 0; i < row.size(); ++i)
                insert->bind(int(i) + 1, row[i]);
            insert->execute();
        });
}

} // namespace

namespace ServerCopy {

void save(Engine& source, const QString& target)
{
    SqliteEngine::writeNewFile(target, [&source](SqliteEngine& file) {
        const std::unique_ptr<EngineSnapshot> snapshot = source.snapshot();
        file.executeScript(QStringLiteral("BEGIN;\n") + DatabaseSchema::sqlite());
        for (const DatabaseSchema::Table& table : DatabaseSchema::tables())
            copyTable(*snapshot, file, table);
        snapshot->finish();
        file.executeScript(QStringLiteral("COMMIT"));
    });
}

} // namespace ServerCopy
