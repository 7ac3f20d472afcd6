#pragma once
// A prepared statement of either engine, as queries and row writes use it. Values are always
// bound as parameters, never pasted into the text. Throws EEngineError.

#include "ResultSet.h"
#include "RowStore.h"

#include <QString>
#include <QVariant>
#include <vector>

class EngineStatement {
public:
    virtual ~EngineStatement() = default;

    // 1-based position; a null QVariant binds NULL.
    virtual void bind(int index, const QVariant& value) = 0;
    // Named parameter such as ":pattern"; throws when the statement has no such parameter.
    virtual void bind(const QString& name, const QVariant& value) = 0;
    virtual int parameterCount() const = 0;

    // Column descriptions. Read them after the first step: they then describe the result as the
    // engine produces it, also when another program changed the schema meanwhile.
    virtual std::vector<ColumnInfo> columns() const = 0;
    // The result's columns before any row is read, with the parameters bound: the embedded
    // engine takes the first step for it (the next step() hands that row over), the server
    // describes the statement without running it. A caller that drops the statement once it
    // knows its columns (a query replaced while it opens) so pays for no rows.
    virtual std::vector<ColumnInfo> describe() = 0;
    // Steps once; true while a row is there to read with row(). After the last row it stays
    // false until reset().
    virtual bool step() = 0;
    virtual RowValues row() const = 0;
    // The same into `values`, which keeps its storage from row to row.
    virtual void readRow(RowValues& values) const = 0;
    // The same as a new last row of `rows`, text kept as the engine's UTF-8.
    virtual void appendRowTo(RowStore& rows) const = 0;
    virtual void reset() = 0;
    // Steps to the end, copying every row out, then resets the statement.
    virtual std::vector<RowValues> fetchAll() = 0;
    // Runs a statement that returns no rows; returns the rows changed.
    virtual int execute() = 0;
};
