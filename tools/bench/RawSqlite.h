#pragma once
// The baseline: raw SQLite opening the file, running a statement and copying every value out
// into a flat array (RawRows), as cheaply as the C API allows.

#include "RawRows.h"

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

class RawSqlite {
public:
    // Opens read-write with the program's connection settings, its LIKE function and its collation.
    explicit RawSqlite(const QString& path);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Prepares, binds, steps to the end copying each value into `out` (into rows of its own,
    // freed on return, without one), finalizes; returns the rows copied.
    size_t fetch(const QString& sql, const QVariantList& values = {}, RawRows* out = nullptr);
    // Runs a statement that returns no rows; returns the rows changed.
    int execute(const QString& sql, const QVariantList& values);
    // Copies the row that `stmt` stands on, every column, into `rows`.
    static void copyRow(sqlite3_stmt* stmt, RawRows& rows);

private:
    sqlite3* m_db = nullptr;
};
