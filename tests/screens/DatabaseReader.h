#pragma once
// A second, read-only connection on the program's database file, as another program reads it.
// Throws the engine's error when the file cannot be opened or a statement fails.

#include "ResultSet.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

class SqliteEngine;

class DatabaseReader {
public:
    explicit DatabaseReader(const QString& path);
    ~DatabaseReader();

    // Every row of the statement, with `values` bound to its "?" in order.
    std::vector<RowValues> rows(const QString& sql, const QVariantList& values = {}) const;

private:
    std::unique_ptr<SqliteEngine> m_db;
};
