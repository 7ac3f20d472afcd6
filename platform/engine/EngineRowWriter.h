#pragma once
// Writes one row of a query's result back to the tables it came from, one statement per table,
// each checked optimistically: the stored row must still hold every value it was read with.
// The row's own table is the table of the first primary-key column in the result; a changed
// column of another (joined) table is written to that table's row, found through the link that
// the query's own join makes (never through what the file declares). Throws EEngineError.

#include "JoinLinks.h"
#include "LostWrite.h"
#include "ResultSet.h"
#include "ResultTables.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

class Engine;

// A stored row that a write changed: its table, the column and value that find it, and the
// columns written with their new values.
struct StoredRowChange {
    QString table;
    QString keyColumn;
    QVariant key;
    QStringList columns;
    QVariantList values;
    bool throughJoin = false; // a joined table's row, written with the query's own row
};

// A write whose commit's answer was lost while the engine could not tell what became of it:
// the transaction to ask about later (Engine::committed), and, should it have committed, the
// row as it stored it and the stored rows it changed.
struct UnsettledWrite {
    QString transaction; // empty when the write's every answer was lost: `lost` tells then
    std::optional<LostWrite> lost;
    RowValues stored; // the result's columns, the key of a new row included
    std::vector<StoredRowChange> changes;
};

// What a write of a table hands back: the table's columns in the result and, for the row's own
// table, each joined table's columns from the row that the written row refers to. The
// expressions for RETURNING, the result columns their values go to, in order, and the tables
// they cover.
struct WriteReturning {
    QString expressions;
    std::vector<size_t> columns;
    QStringList tables;
};

// What the writers of one query's result build alike for each of its writes, kept between them:
// the RETURNING of each table. Holds while the result's columns and joins stay as they were;
// clear() when they change.
class RowWriterTexts {
public:
    void clear() { m_returning.clear(); }

private:
    friend class EngineRowWriter;
    QHash<QString, WriteReturning> m_returning;
};

// Rows of `table` whose `column` holds `value` refer to the row about to be deleted.
struct RowReference {
    QString table;
    QString column;
    QVariant value;
};

class EngineRowWriter {
public:
    // `texts`, when given, keeps what this writer builds for the next writer of the same result.
    EngineRowWriter(Engine& engine, const std::vector<ColumnInfo>& columns,
                    const std::vector<JoinLink>& links, RowWriterTexts* texts = nullptr);

    // Inserts the row's own table's non-empty columns; then each joined column that differs from
    // `original` is written to the row that the new row refers to. One transaction; returns the
    // new row's key.
    qint64 insert(const RowValues& original, const RowValues& current);
    // Writes each changed column to its own table; two tables are written in one transaction.
    void update(const RowValues& original, const RowValues& current);
    // Refuses when a referring row exists, else deletes the row from its own table.
    void remove(const RowValues& original, const std::vector<RowReference>& references = {});

    // The row as stored: its own table's columns by its key, each joined table's columns from
    // the row it refers to now (empty when it refers to none). What the last write's own
    // statements returned is taken as it is; only the rest is read.
    void readBack(RowValues& row) const;
    // The row as stored now, all read: its own table's columns by its key, each joined table's
    // columns from the row it refers to now. False when no row has its key any more (`row` then
    // stays as it was).
    bool readStored(RowValues& row) const;
    // Reads anew the columns of the tables that result column `linkColumn` links to, from the
    // row its value names now; returns the result columns read.
    std::vector<size_t> readLinked(size_t linkColumn, RowValues& row) const;
    // The stored rows that the last insert or update changed.
    const std::vector<StoredRowChange>& changes() const { return m_changes; }
    // The last write, when it failed as Kind::commitInDoubt.
    const std::optional<UnsettledWrite>& unsettled() const { return m_unsettled; }
    const ResultTables& tables() const { return m_tables; }
    // Whether `write` was stored after all; throws Kind::commitInDoubt while the engine cannot
    // tell, the conflict error when another user changed its row meanwhile.
    static bool committed(Engine& engine, const UnsettledWrite& write);

private:
    // One UPDATE: the assignments, and the conditions that find the row as it was read.
    struct TableUpdate {
        QString table;
        QStringList setColumns;
        QVariantList setValues;
        QStringList conditions; // SQL text with one "?" each
        QVariantList conditionValues;
        QString keyColumn; // the column and value that find the row, for the change report
        QVariant key;
    };
    // The changed columns of `current` against `original`, grouped by table (own table first);
    // `withOwn` false leaves the own table out.
    std::vector<TableUpdate> changedTables(const RowValues& original, const RowValues& current,
                                           bool withOwn) const;
    // The conditions that find the row of the own table as it was read: its key, then
    // "column IS ?" with the original value of each of the table's other columns in the result.
    void addOwnRowConditions(TableUpdate& update, const RowValues& original) const;
    // The same for a joined table's row, the one that the row refers to in `current`.
    void addJoinedRowConditions(TableUpdate& update, const RowValues& original,
                                const RowValues& current) const;
    void addOriginalValues(TableUpdate& update, const RowValues& original) const;
    void runUpdate(const TableUpdate& update);
    // What a write of `table` hands back, as kept in the texts when there are any.
    WriteReturning returning(const QString& table) const;
    WriteReturning makeReturning(const QString& table) const;
    void keepReturned(const WriteReturning& returning, const RowValues& values);
    // Copies what the last write returned of `table` into `row`; false when it returned nothing
    // of it.
    bool copyReturned(const QString& table, RowValues& row) const;
    // Starts a write with nothing changed or returned yet.
    void forgetWrite();
    // Runs `work`, in a transaction of its own when it writes `together` or the engine can only
    // settle a commit so; a commit left in doubt is kept as unsettled(), with `written` (the row
    // as written, once `work` has run) and what the statements returned as the row it stored.
    // `lostCheck`, when given, builds the check of a one-statement write that the engine may send
    // with its commit in one request (see LostWrite).
    void run(bool together, const std::function<void()>& work,
             const std::function<RowValues()>& written,
             const std::function<LostWrite()>& lostCheck = {});
    // The same for one statement sent with its transaction's begin and commit.
    void runCommittingTogether(const std::function<void()>& work,
                               const std::function<RowValues()>& written,
                               const std::function<LostWrite()>& lostCheck);
    // Keeps the write whose commit is in doubt as unsettled(), as `written` stored it.
    void keepUnsettled(const std::function<RowValues()>& written, std::optional<LostWrite> lost);
    // The check of a one-statement write of `update` (or, `removes`, a delete of its row).
    static LostWrite lostCheck(const TableUpdate& update, bool removes);
    // Reads `table`'s columns in the result from its row where `column` = `value` (empty values
    // when a joined table has no such row); false when the own table has none.
    bool readRow(const QString& table, const QString& column, const QVariant& value,
                 RowValues& row) const;
    // The foreign-key failure of a write to `table`, naming the table whose row is missing.

    Engine& m_engine;
    const std::vector<ColumnInfo>& m_columns;
    RowWriterTexts* m_texts;
    ResultTables m_tables;
    QString m_table;
    size_t m_keyColumn = 0;
    std::vector<StoredRowChange> m_changes;
    // The stored values that the last write's statements returned, by result column, and the
    // tables they cover.
    RowValues m_returned;
    std::vector<bool> m_isReturned;
    QStringList m_returnedTables;
    std::optional<UnsettledWrite> m_unsettled;
};
