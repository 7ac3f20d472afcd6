#include "PostgresEngine.h"

#include "PostgresSnapshot.h"
#include "PostgresStatement.h"

#include <libpq-fe.h>

PostgresEngine::PostgresEngine(const QString& conninfo)
    : m_conninfo(conninfo), m_connection(conninfo)
{
    m_connection.open();
}

std::unique_ptr<EngineStatement> PostgresEngine::prepare(const QString& sql)
{
    return std::make_unique<PostgresStatement>(m_connection, sql);
}

bool PostgresEngine::inTransaction()
{
    return m_inTransaction;
}

void PostgresEngine::begin()
{
    m_connection.executeScript(QStringLiteral("BEGIN"));
    m_inTransaction = true;
}

void PostgresEngine::commit()
{
    // A failed commit ends the transaction as well.
    m_inTransaction = false;
    m_connection.executeScript(QStringLiteral("COMMIT"));
}

void PostgresEngine::rollBack() noexcept
{
    const bool open = m_inTransaction;
    m_inTransaction = false;
    if (!open || !m_connection.connected())
        return;
    PQclear(PQexec(m_connection.currentHandle(), "ROLLBACK"));
}

EEngineError PostgresEngine::missingParentError(const EEngineError& error, const QString&,
                                                const QStringList&, const QVariantList&)
{
    return error;
}

EEngineError PostgresEngine::referencedRowError(const EEngineError& error, const QString&)
{
    return error;
}

std::unique_ptr<EngineSnapshot> PostgresEngine::snapshot()
{
    return std::make_unique<PostgresSnapshot>(m_conninfo);
}

bool PostgresEngine::copyAsFile(const QString&)
{
    return false;
}
