#pragma once
// The baseline: raw SQLite opening the file, running a statement and copying every value out
// into plain C++ containers, as cheaply as the C API allows.

#include <QString>
#include <QVariantList>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

class RawSqlite {
public:
    // Opens read-write with the program's connection settings, its LIKE function and its collation.
    explicit RawSqlite(const QString& path);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    using Value = std::variant<std::monostate, long long, double, std::string>;
    // Prepares, binds, steps to the end copying each value, finalizes; returns the rows copied.
    size_t fetch(const QString& sql, const QVariantList& values = {},
                 std::vector<std::vector<Value>>* out = nullptr);
    // Runs a statement that returns no rows; returns the rows changed.
    int execute(const QString& sql, const QVariantList& values);

private:
    sqlite3* m_db = nullptr;
};
