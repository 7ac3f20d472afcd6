/*
 * Opens the file read-only by its absolute path and prepares a new statement for each query.
 */
#include "DatabaseReader.h"

#include "SqliteEngine.h"

#include <QFileInfo>

DatabaseReader::DatabaseReader(const QString& path)
    : m_db(SqliteEngine::openReadOnly(QFileInfo(path).absoluteFilePath()))
{}

// Defined here because destroying the unique_ptr needs the complete SqliteEngine.
DatabaseReader::~DatabaseReader() = default;

std::vector<RowValues> DatabaseReader::rows(const QString& sql, const QVariantList& values) const
{
    const std::unique_ptr<EngineStatement> statement = m_db->prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement->bind(i + 1, values[i]);
    return statement->fetchAll();
}
