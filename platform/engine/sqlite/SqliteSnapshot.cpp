#include "SqliteSnapshot.h"

#include "SqliteEngine.h"

SqliteSnapshot::SqliteSnapshot(const QString& absolutePath)
    : m_file(SqliteEngine::openReadOnly(absolutePath))
{
    m_file->executeScript(QStringLiteral("BEGIN"));
}

SqliteSnapshot::~SqliteSnapshot() = default;

void SqliteSnapshot::forEachRow(const QString& select,
                                const std::function<void(const RowValues&)>& take)
{
    const std::unique_ptr<EngineStatement> statement = m_file->prepare(select);
    RowValues row;
    while (statement->step()) {
        statement->readRow(row);
        take(row);
    }
    statement->reset();
}

void SqliteSnapshot::finish()
{
    m_file->executeScript(QStringLiteral("COMMIT"));
}
