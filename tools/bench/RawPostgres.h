#pragma once
// The baseline on a server: raw libpq connecting, running a statement with its parameters and
// copying every value out into plain C++ containers, as cheaply as the C API allows.

#include "RawSqlite.h"

#include <QString>
#include <QVariantList>
#include <vector>

struct pg_conn;

class RawPostgres {
public:
    using Value = RawSqlite::Value;

    explicit RawPostgres(const QString& conninfo);
    ~RawPostgres();
    RawPostgres(const RawPostgres&) = delete;
    RawPostgres& operator=(const RawPostgres&) = delete;

    // Runs `sql` (PostgreSQL's own text, "$1" parameters) and copies each value; returns the
    // rows copied.
    size_t fetch(const QString& sql, const QVariantList& values = {},
                 std::vector<std::vector<Value>>* out = nullptr);
    // Runs a statement that returns no rows; returns the rows changed.
    int execute(const QString& sql, const QVariantList& values);

private:
    pg_conn* m_conn = nullptr;
};
