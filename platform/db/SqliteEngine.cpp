#include "SqliteEngine.h"

#include "EngineMessages.h"
#include "EngineSchema.h"
#include "LikeFunction.h"
#include "Statement.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace {

// How long a writer in another program is waited for when the caller brings no busy handler of
// its own (the read-only tools), as long as the program's own connection waits.
constexpr int kDefaultBusyTimeoutMs = 3000;

void run(sqlite3* db, const char* sql)
{
    Statement(db, QString::fromUtf8(sql)).execute();
}

bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

SqliteEngine::SqliteEngine(const QString& absolutePath, BusyHandler busy, void* context)
    : SqliteEngine(absolutePath, Access::ReadWrite, busy, context)
{}

std::unique_ptr<SqliteEngine> SqliteEngine::openReadOnly(const QString& absolutePath)
{
    return std::unique_ptr<SqliteEngine>(
        new SqliteEngine(absolutePath, Access::ReadOnly, nullptr, nullptr));
}

SqliteEngine::SqliteEngine(const QString& absolutePath, Access access, BusyHandler busy,
                           void* context)
{
    const QString& path = absolutePath;
    const int mode = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, mode | SQLITE_OPEN_EXRESCODE, nullptr);
    // Whatever fails from here on leaves the engine unmade and the file closed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw EngineMessages::openError(path, rc);
    sqlite3_extended_result_codes(db, 1);
    if (busy)
        sqlite3_busy_handler(db, busy, context);
    else
        sqlite3_busy_timeout(db, kDefaultBusyTimeoutMs);

    // SQLite reads the file only now: a file that is not a database fails here, not later.
    try {
        run(db, "SELECT count(*) FROM sqlite_schema");
    } catch (const EEngineError& error) {
        if (error.code() == SQLITE_NOTADB)
            throw EngineMessages::openError(path, error.extendedCode());
        throw;
    }
    if (QFileInfo(path).size() == 0)
        throw EngineMessages::emptyFileError(path);
    if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1)
        throw EngineMessages::readOnlyError(path);

    run(db, "PRAGMA foreign_keys = ON");
    run(db, "PRAGMA synchronous = FULL");
    if (const int likeRc = LikeFunction::install(db); likeRc != SQLITE_OK)
        throw EngineMessages::lastError(db, likeRc);
    m_db = guard.release();
}

SqliteEngine::~SqliteEngine()
{
    // A statement still alive keeps the engine's handle until it is finalized.
    sqlite3_close_v2(m_db);
}

std::unique_ptr<EngineStatement> SqliteEngine::prepare(const QString& sql)
{
    return std::make_unique<Statement>(m_db, sql);
}

bool SqliteEngine::inTransaction()
{
    return !sqlite3_get_autocommit(m_db);
}

void SqliteEngine::begin()
{
    run(m_db, "BEGIN IMMEDIATE");
}

void SqliteEngine::commit()
{
    run(m_db, "COMMIT");
}

void SqliteEngine::rollBack() noexcept
{
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

EEngineError SqliteEngine::missingParentError(const EEngineError&, const QString& table,
                                              const QStringList& columns,
                                              const QVariantList& values)
{
    // SQLite names no key in its text: the declared keys are tried against the values written.
    for (const EngineForeignKey& key : EngineSchema::foreignKeys(m_db, table)) {
        QVariantList keyValues;
        for (const QString& child : key.childColumns) {
            const qsizetype at = columns.indexOf(child);
            if (at < 0 || isNull(values[at]))
                break;
            keyValues << values[at];
        }
        if (keyValues.size() != key.childColumns.size())
            continue;
        const QStringList parentColumns = key.parentColumns.isEmpty()
                                              ? EngineSchema::primaryKey(m_db, key.parentTable)
                                              : key.parentColumns;
        if (parentColumns.size() != keyValues.size())
            continue;
        if (!EngineSchema::rowExists(m_db, key.parentTable, parentColumns, keyValues))
            return EngineMessages::missingParentError(key.parentTable,
                                                      SQLITE_CONSTRAINT_FOREIGNKEY);
    }
    return EngineMessages::missingParentError(QString(), SQLITE_CONSTRAINT_FOREIGNKEY);
}

EEngineError SqliteEngine::referencedRowError(const EEngineError&, const QString& table)
{
    return EngineMessages::referencedRowError(EngineSchema::referringTables(m_db, table),
                                              SQLITE_CONSTRAINT_FOREIGNKEY);
}
