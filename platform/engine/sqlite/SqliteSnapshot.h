#pragma once
// One moment's state of a database file: a read-only connection of its own in a read
// transaction, so every read sees the file as it stood at the first read.

#include "EngineSnapshot.h"

#include <memory>

class SqliteEngine;

class SqliteSnapshot : public EngineSnapshot {
public:
    // Opens `absolutePath` for reading and begins the transaction; throws EEngineError.
    explicit SqliteSnapshot(const QString& absolutePath);
    ~SqliteSnapshot() override;

    void forEachRow(const QString& select,
                    const std::function<void(const RowValues&)>& take) override;
    void finish() override;

private:
    std::unique_ptr<SqliteEngine> m_file;
};
