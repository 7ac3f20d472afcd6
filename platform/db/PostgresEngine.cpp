#include "PostgresEngine.h"

#include "PostgresStatement.h"

#include <libpq-fe.h>

PostgresEngine::PostgresEngine(const QString& conninfo) : m_connection(conninfo)
{
    m_connection.open();
}

std::unique_ptr<EngineStatement> PostgresEngine::prepare(const QString& sql)
{
    return std::make_unique<PostgresStatement>(m_connection, sql);
}

bool PostgresEngine::inTransaction()
{
    // A connection that is closed or broken holds no transaction: the server ended it.
    if (!m_connection.connected())
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_connection.currentHandle());
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PostgresEngine::begin()
{
    m_connection.executeScript(QStringLiteral("BEGIN"));
}

void PostgresEngine::commit()
{
    m_connection.executeScript(QStringLiteral("COMMIT"));
}

void PostgresEngine::rollBack() noexcept
{
    if (!m_connection.connected())
        return;
    PGresult* result = PQexec(m_connection.currentHandle(), "ROLLBACK");
    PQclear(result);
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
