#pragma once
// The embedded engine: one SQLite database file, opened read-write (never created) and checked
// at once to be a database, with foreign keys on, full synchronous writes and the Unicode LIKE.

#include "Engine.h"

struct sqlite3;

class SqliteEngine : public Engine {
public:
    using BusyHandler = int (*)(void* context, int attempt);

    // Opens `absolutePath`; `busy` (with `context`) decides how long another writer is waited
    // for. Throws EEngineError with a clear message when the file cannot serve.
    SqliteEngine(const QString& absolutePath, BusyHandler busy, void* context);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    bool inTransaction() override;
    void begin() override;
    void commit() override;
    void rollBack() noexcept override;
    EEngineError missingParentError(const EEngineError& error, const QString& table,
                                    const QStringList& columns,
                                    const QVariantList& values) override;
    EEngineError referencedRowError(const EEngineError& error, const QString& table) override;

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
