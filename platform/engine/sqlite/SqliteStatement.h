#pragma once
// A prepared SQLite statement; finalized when destroyed. Movable, not copyable.

#include "EngineStatement.h"
#include "ResultSet.h"

#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement : public EngineStatement {
public:
    // Throws EEngineError when the engine refuses the text.
    SqliteStatement(sqlite3* db, const QString& sql);
    SqliteStatement(SqliteStatement&&) noexcept = default;
    SqliteStatement& operator=(SqliteStatement&&) noexcept = default;

    // 1-based position, as SQLite counts; null QVariant binds NULL.
    void bind(int index, const QVariant& value) override;
    // Named parameter such as ":pattern"; throws when the statement has no such parameter.
    void bind(const QString& name, const QVariant& value) override;
    int parameterCount() const override;

    // Column descriptions. Read them after the first step: the engine prepares the statement
    // again at that step when another program changed the schema meanwhile.
    std::vector<ColumnInfo> columns() const override;
    std::vector<ColumnInfo> describe() override;
    // Steps once; true while a row is there to read with row(). After the last row it stays
    // false until reset().
    bool step() override;
    RowValues row() const override;
    void readRow(RowValues& values) const override;
    void appendRowTo(RowStore& rows) const override;
    void reset() override;
    // Steps to the end, copying every row out, then resets the statement.
    std::vector<RowValues> fetchAll() override;
    // Steps once for a statement that returns no rows; returns the rows changed, then resets.
    int execute() override;

    sqlite3_stmt* handle() const { return m_stmt.get(); }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
    bool m_done = false;
    // describe() has taken the first step; the next step() reports it.
    bool m_firstStepHeld = false;
    bool m_firstStepHasRow = false;
};
