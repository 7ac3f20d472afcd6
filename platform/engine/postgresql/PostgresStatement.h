#pragma once
// A statement on a PostgreSQL connection, written as for the embedded engine (":name" and "?"
// parameters, LIKE as the program means it; see PostgresSqlText). Values are always bound as
// parameters, never pasted into the text. The columns are described from the result itself, so
// the columns and the rows always belong together. A run fetches the whole result at once, so
// other statements may run on the connection while its rows are read.

#include "EngineStatement.h"
#include "PostgresResult.h"
#include "PostgresSqlText.h"
#include "ReadAlong.h"
#include "ResultSet.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class PostgresConnection;

// The parameters as libpq takes them, kept alive while a statement is sent.
struct SentParameters {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<unsigned> types;
};

class PostgresStatement : public EngineStatement {
public:
    PostgresStatement(PostgresConnection& connection, const QString& sql);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    // 1-based position; a null QVariant binds NULL.
    void bind(int index, const QVariant& value) override;
    // Named parameter such as ":pattern" (the ":" may be left out); throws EEngineError when the
    // statement has no such parameter.
    void bind(const QString& name, const QVariant& value) override;
    int parameterCount() const override { return int(m_sql.parameters.size()); }

    // The first step runs the statement; each step then moves to the next row of its result,
    // converted when it is read.
    std::vector<ColumnInfo> columns() const override { return m_columns; }
    // Asks the server to describe the statement, without running it.
    std::vector<ColumnInfo> describe() override;
    bool step() override;
    RowValues row() const override;
    void readRow(RowValues& values) const override;
    void appendRowTo(RowStore& rows) const override;
    void reset() override;
    std::vector<RowValues> fetchAll() override;

    // Runs the statement: its columns with their base table and column, and every row.
    // Throws EEngineError with the server's error in the user's words.
    ResultSet query();
    // Runs a statement that returns no rows; returns the rows it changed.
    int execute() override;

    // The text the server runs.
    const QString& serverText() const { return m_sql.text; }

private:
    struct Parameter {
        QByteArray text;
        unsigned typeOid = 0; // 0: the server infers the type from the statement
        bool null = true;
        bool binary = false;
    };
    PostgresResult run();
    // Runs the statement with `along`, whose result is kept for the read that follows (see
    // ReadAlong); returns the statement's own result, as the connection's run() does.
    PostgresResult runAlong(const ReadAlong& along, const SentParameters& sent);
    SentParameters sentParameters() const;
    // Whether a step has put the statement on a row of its result.
    bool onRow() const;
    // The result's columns with their base table and column, from the server's catalog.
    std::vector<ColumnInfo> columnsOf(const struct pg_result* result);
    static RowValues rowOf(const struct pg_result* result, int row);
    // The same into `values`, which keeps its storage.
    static void readInto(const struct pg_result* result, int row, RowValues& values);

    PostgresConnection& m_connection;
    QString m_original;
    PostgresSqlText m_sql;
    std::vector<Parameter> m_parameters;
    std::vector<ColumnInfo> m_columns;
    PostgresResult m_pending; // the result being stepped through
    bool m_ran = false;
    size_t m_position = 0; // 1-based: the row that row() reads
};
