#pragma once
// Writes one row of a query's result back to the tables it came from, one statement per table,
// each checked optimistically: the stored row must still hold every value it was read with.
// The row's own table is the table of the first primary-key column in the result; a changed
// column of another (joined) table is written to that table's row, which the row's own table
// refers to through a foreign key the schema declares. Throws EEngineError.

#include "ResultSet.h"

#include <QStringList>
#include <QVariantList>
#include <vector>

struct sqlite3;

class EngineRowWriter {
public:
    EngineRowWriter(sqlite3* db, const std::vector<ColumnInfo>& columns);

    // Inserts the assigned columns of the row's own table; returns the new row's rowid.
    qint64 insert(const RowValues& values, const std::vector<bool>& assigned);
    // Writes each changed column to its own table; two tables are written in one transaction.
    void update(const RowValues& original, const RowValues& current);
    // Deletes the row from its own table.
    void remove(const RowValues& original);

private:
    // One UPDATE: the assignments, and the conditions that find the row as it was read.
    struct TableUpdate {
        QString table;
        QStringList setColumns;
        QVariantList setValues;
        QStringList conditions; // SQL text with one "?" each
        QVariantList conditionValues;
    };

    // Result columns that are plain columns of `table`, one per base column.
    std::vector<size_t> columnsOf(const QString& table) const;
    // The result column holding `table`.`column`, or -1.
    int resultColumn(const QString& table, const QString& column) const;
    // The conditions that find the row of the own table as it was read: its key, then
    // "column IS ?" with the original value of each of the table's other columns in the result.
    void addOwnRowConditions(TableUpdate& update, const RowValues& original) const;
    // The same for a joined table's row, found through the foreign key that the own table declares.
    void addJoinedRowConditions(TableUpdate& update, const RowValues& original) const;
    void addOriginalValues(TableUpdate& update, const RowValues& original) const;
    void runUpdate(const TableUpdate& update) const;
    // The foreign-key failure of a write to `table`, naming the table whose row is missing.
    [[noreturn]] void raiseMissingParent(const QString& table, const QStringList& columns, const QVariantList& values,
                                         int code) const;

    sqlite3* m_db;
    const std::vector<ColumnInfo>& m_columns;
    QString m_table;
    size_t m_keyColumn = 0;
};
