/*
 * Opens a database file through the SQLite C API and runs one statement per call. fetch and
 * execute both go through prepare, which compiles the SQL, binds the values and hands back an
 * owner that finalizes the statement on return or throw. fetch then steps row by row and passes
 * each row to copyRow, while execute expects to finish in a single step.
 */
#include "RawSqlite.h"

#include "LikeFunction.h"
#include "RussianCollation.h"

#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const QString& sql, const QVariantList& values)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr)
        != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    Statement statement(stmt, sqlite3_finalize);
    // SQLite numbers parameters from 1. Values other than nulls and strings are bound as 64-bit
    // integers.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.isNull()) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::QString) {
            // These bytes end with the branch, so SQLITE_TRANSIENT makes SQLite take its own copy.
            const QByteArray bytes = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, bytes.constData(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
    return statement;
}

} // namespace

RawSqlite::RawSqlite(const QString& path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error rather than a new empty database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        throw std::runtime_error("raw open failed");
    sqlite3_busy_timeout(m_db, 3000);
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL;", nullptr, nullptr,
                 nullptr);
    LikeFunction::install(m_db);
    RussianCollation::install(m_db);
}

RawSqlite::~RawSqlite()
{
    sqlite3_close(m_db);
}

void RawSqlite::copyRow(sqlite3_stmt* stmt, RawRows& rows)
{
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            rows.addInteger(sqlite3_column_int64(stmt, c));
            break;
        case SQLITE_FLOAT:
            rows.addReal(sqlite3_column_double(stmt, c));
            break;
        case SQLITE_TEXT:
            rows.addText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                         size_t(sqlite3_column_bytes(stmt, c)));
            break;
        // NULL and blobs both land here; adding exactly one cell per column keeps RawRows' row
        // arithmetic right.
        default:
            rows.addNull();
            break;
        }
    }
}

size_t RawSqlite::fetch(const QString& sql, const QVariantList& values, RawRows* out)
{
    RawRows local;
    RawRows& rows = out ? *out : local;
    const Statement statement = prepare(m_db, sql, values);
    sqlite3_stmt* stmt = statement.get();
    const int columns = sqlite3_column_count(stmt);
    rows.reset(columns);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        copyRow(stmt, rows);
    // The loop also ends on an error, which only the last code tells from a finished result.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return rows.size();
}

int RawSqlite::execute(const QString& sql, const QVariantList& values)
{
    const Statement statement = prepare(m_db, sql, values);
    // A statement that yields a row returns SQLITE_ROW here and throws too.
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return sqlite3_changes(m_db);
}
