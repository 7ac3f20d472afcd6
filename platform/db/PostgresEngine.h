#pragma once
// The server engine: a PostgreSQL database through libpq (see PostgresConnection). Queries
// stream their rows on the main connection; a statement that comes while a query streams (a
// query opened while another one is opening) runs on a second connection, made when first
// needed. A write transaction keeps to one connection. A connection the server dropped is made
// anew before the next statement; the server's refusals already name the tables concerned.

#include "Engine.h"
#include "PostgresConnection.h"
#include "PostgresConnections.h"

#include <memory>

class PostgresEngine : public Engine, private PostgresConnections {
public:
    // Connects at once; throws EEngineError naming the server and the reason.
    explicit PostgresEngine(const QString& conninfo);

    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    bool inTransaction() override;
    void begin() override;
    void commit() override;
    void rollBack() noexcept override;
    EEngineError missingParentError(const EEngineError& error, const QString& table,
                                    const QStringList& columns,
                                    const QVariantList& values) override;
    EEngineError referencedRowError(const EEngineError& error, const QString& table) override;

private:
    PostgresConnection& forStatement() override;
    PostgresConnection* forStream() override;
    void abandon(PostgresConnection& connection) override;

    QString m_conninfo;
    std::unique_ptr<PostgresConnection> m_main;
    std::unique_ptr<PostgresConnection> m_second;
    PostgresConnection* m_transaction = nullptr; // the connection of the open write transaction
};
