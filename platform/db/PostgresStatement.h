#pragma once
// A statement on a PostgreSQL connection, written as for the embedded engine (":name" and "?"
// parameters, LIKE as the program means it; see PostgresSqlText). Values are always bound as
// parameters, never pasted into the text. The columns are described from the result itself, so
// the columns and the rows always belong together. Stepping streams the rows one at a time where
// the connections allow it, so a caller that stops early does not wait for the rest.

#include "EngineStatement.h"
#include "PostgresSqlText.h"
#include "ResultSet.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class PostgresConnection;
class PostgresConnections;

// The parameters as libpq takes them, kept alive while a statement is sent.
struct SentParameters {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<unsigned> types;
};

class PostgresStatement : public EngineStatement {
public:
    // On one connection: every run fetches its whole result.
    PostgresStatement(PostgresConnection& connection, const QString& sql);
    // On the connections of an engine, which decide whether stepping streams.
    PostgresStatement(PostgresConnections& connections, const QString& sql);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    // 1-based position; a null QVariant binds NULL.
    void bind(int index, const QVariant& value) override;
    // Named parameter such as ":pattern" (the ":" may be left out); throws EEngineError when the
    // statement has no such parameter.
    void bind(const QString& name, const QVariant& value) override;
    int parameterCount() const override { return int(m_sql.parameters.size()); }

    // The first step runs the statement; each step then reads one row, converted when it is
    // read. A reset before the last row ends the statement on the server.
    std::vector<ColumnInfo> columns() const override { return m_columns; }
    bool step() override;
    RowValues row() const override;
    void readRow(RowValues& values) const override;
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
    struct ResultDeleter {
        void operator()(struct pg_result* result) const;
    };
    std::unique_ptr<struct pg_result, ResultDeleter> run();
    SentParameters sentParameters() const;
    PostgresConnection& statementConnection();
    // Streaming: sends the statement, then reads the next row; false at the end.
    void startStream(PostgresConnection& connection);
    bool nextStreamed();
    // Ends a stream: the server stops (when rows are still coming) and what it sent is read.
    void endStream() noexcept;
    // The result's columns with their base table and column, from the server's catalog.
    std::vector<ColumnInfo> describe(const struct pg_result* result);
    static RowValues rowOf(const struct pg_result* result, int row);

    PostgresConnection* m_single = nullptr;
    PostgresConnections* m_connections = nullptr;
    PostgresConnection* m_stream = nullptr; // the connection a stream runs on
    QString m_original;
    PostgresSqlText m_sql;
    std::vector<Parameter> m_parameters;
    std::vector<ColumnInfo> m_columns;
    std::unique_ptr<struct pg_result, ResultDeleter> m_pending; // the result being stepped through
    bool m_ran = false;
    bool m_streamed = false; // the last run streams: m_pending holds the current row alone
    bool m_described = false; // the stream's columns are described
    size_t m_position = 0; // 1-based: the row that row() reads
};
