#pragma once
// What the server's catalog says of a table's columns, by the table's OID and the column's
// number (as libpq's PQftable and PQftablecol give them): names, declared type, key and
// identity. Every table that plain names reach is read with a session's set-up and kept; a
// table or column the cache does not know yet (added by another program meanwhile) is read on
// its own.

#include <QHash>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

struct PostgresColumnOrigin {
    QString table;
    QString column;
    QString declaredType; // as format_type spells it, e.g. "character varying(255)"
    bool primaryKey = false;
    bool autoIncrement = false; // an identity column or one that takes its default from a sequence
};

class PostgresCatalog {
public:
    // Throws EEngineError when the catalog cannot be read; a table or column that does not exist
    // (any more) gives no origin.
    const PostgresColumnOrigin* origin(pg_conn* conn, unsigned tableOid, int columnNumber);
    // Reads the tables of these columns that the cache does not know yet, all in one query, so a
    // result from several tables costs one trip to the server.
    void learn(pg_conn* conn, const std::vector<std::pair<unsigned, int>>& columns);
    void clear() { m_tables.clear(); }

    // The query that reads every table that plain names reach, to be sent with a session's
    // set-up; its two parameters are everyTableValues().
    static QByteArray everyTableQuery();
    static const char* const* everyTableValues();
    // Keeps what that query read, in place of everything known before. Throws EEngineError when
    // the result is the server's refusal.
    void learnEveryTable(pg_conn* conn, const pg_result* result);

private:
    using Columns = QHash<int, PostgresColumnOrigin>;
    void read(pg_conn* conn, const QList<unsigned>& tableOids);
    void keep(const pg_result* result);
    bool knows(unsigned tableOid, int columnNumber) const;
    QHash<unsigned, Columns> m_tables;
};
