#pragma once
// The server engine: a PostgreSQL database through libpq (see PostgresConnection). A connection
// the server dropped is made anew before the next statement; the server's refusals already name
// the tables concerned.

#include "Engine.h"
#include "PostgresConnection.h"

class PostgresEngine : public Engine {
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

    PostgresConnection& connection() { return m_connection; }

private:
    PostgresConnection m_connection;
};
