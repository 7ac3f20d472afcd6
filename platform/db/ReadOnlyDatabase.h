#pragma once
// A database file opened for reading only, for tools and copies that must never change it.
// Never creates the file; closed when destroyed. Not copyable.

#include <QString>

struct sqlite3;

class ReadOnlyDatabase {
public:
    // Opens `path` and reads it once, so that a missing file or one that is not a database
    // fails here with EEngineError and a clear message.
    explicit ReadOnlyDatabase(const QString& path);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
