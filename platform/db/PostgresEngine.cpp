/*
 * Chooses a connection for each statement and keeps track of the write transaction. Statements get
 * the engine itself as their PostgresConnections, so each asks for a connection when it runs and
 * not when it is prepared. An open transaction comes first, then the main connection, then the
 * second one while the main one streams.
 */
#include "PostgresEngine.h"

#include "PostgresStatement.h"

#include <libpq-fe.h>

PostgresEngine::PostgresEngine(const QString& conninfo)
    : m_conninfo(conninfo), m_main(std::make_unique<PostgresConnection>(conninfo))
{
    m_main->open();
}

std::unique_ptr<EngineStatement> PostgresEngine::prepare(const QString& sql)
{
    return std::make_unique<PostgresStatement>(static_cast<PostgresConnections&>(*this), sql);
}

PostgresConnection& PostgresEngine::forStatement()
{
    if (m_transaction)
        return *m_transaction;
    if (!m_main->streaming())
        return *m_main;
    if (!m_second)
        m_second = std::make_unique<PostgresConnection>(m_conninfo);
    return *m_second;
}

PostgresConnection* PostgresEngine::forStream()
{
    // A closed main connection also gives null: the statement then fetches its rows at once, and
    // handle() connects again on the way.
    if (m_transaction || m_main->streaming() || !m_main->connected())
        return nullptr;
    return m_main.get();
}

void PostgresEngine::abandon(PostgresConnection& connection)
{
    connection.close();
    // The second connection, open already, serves as the main one from now on.
    if (&connection == m_main.get() && m_second && m_second->connected() && !m_second->streaming())
        std::swap(m_main, m_second);
}

bool PostgresEngine::inTransaction()
{
    return m_transaction != nullptr;
}

void PostgresEngine::begin()
{
    PostgresConnection& connection = forStatement();
    connection.executeScript(QStringLiteral("BEGIN"));
    // Set only after BEGIN has succeeded, so a failure leaves no transaction recorded.
    m_transaction = &connection;
}

void PostgresEngine::commit()
{
    PostgresConnection* connection = m_transaction;
    // A failed commit ends the transaction as well.
    m_transaction = nullptr;
    if (connection)
        connection->executeScript(QStringLiteral("COMMIT"));
}

void PostgresEngine::rollBack() noexcept
{
    PostgresConnection* connection = m_transaction;
    m_transaction = nullptr;
    if (!connection || !connection->connected())
        return;
    // Uses currentHandle() because handle() could reconnect, and a new connection has no
    // transaction to roll back. The result is dropped, as this method must not throw.
    PQclear(PQexec(connection->currentHandle(), "ROLLBACK"));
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
