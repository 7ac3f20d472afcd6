#pragma once
// The embedded engine: one SQLite database file, opened read-write (never created) and checked
// at once to be a database, with foreign keys on, full synchronous writes and the Unicode LIKE.
// Tools that must never change the file open it read-only instead.

#include "Engine.h"

struct sqlite3;

class SqliteEngine : public Engine {
public:
    using BusyHandler = int (*)(void* context, int attempt);

    // Opens `absolutePath`; `busy` (with `context`) decides how long another writer is waited
    // for. Throws EEngineError with a clear message when the file cannot serve.
    SqliteEngine(const QString& absolutePath, BusyHandler busy, void* context);
    // Opens `absolutePath` for reading only; a writer in another program is waited for a few
    // seconds. Throws EEngineError as above when the file is missing or not a database.
    static std::unique_ptr<SqliteEngine> openReadOnly(const QString& absolutePath);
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
    enum class Access { ReadWrite, ReadOnly };
    SqliteEngine(const QString& absolutePath, Access access, BusyHandler busy, void* context);

    sqlite3* m_db = nullptr;
};
