/*
 * Opens an SQLite file for reading only and proves it usable before the constructor ends: a query
 * forces the first real read, a zero-length file is refused, and only then does the object take
 * over the handle.
 */
#include "ReadOnlyDatabase.h"

#include "EngineMessages.h"

#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace {
// A writer in another copy of the program is waited for, as the program's own connection does.
constexpr int kBusyTimeoutMs = 3000;
} // namespace

ReadOnlyDatabase::ReadOnlyDatabase(const QString& path)
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(absolutePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // SQLite can hand back a handle even when opening fails, so the guard closes it on each throw
    // below.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw EngineMessages::openError(absolutePath, rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const int readRc =
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (readRc != SQLITE_OK) {
        if ((readRc & 0xff) == SQLITE_NOTADB)
            throw EngineMessages::openError(absolutePath, readRc);
        throw EngineMessages::lastError(db, readRc);
    }
    // SQLite reads a zero-length file as an empty database, so the query above succeeds on it.
    if (QFileInfo(absolutePath).size() == 0)
        throw EngineMessages::emptyFileError(absolutePath);
    m_db = guard.release();
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    sqlite3_close_v2(m_db);
}
