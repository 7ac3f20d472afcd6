/*
 * Caches column descriptions in a hash of tables, each a hash by column number. One query serves
 * both ways of filling it: the session's set-up sends it for every reachable table and passes the
 * result to learnEveryTable(), while origin() and learn() go through read() when something is
 * missing. Both ways check the result before they drop old entries, so a refused query leaves the
 * cache as it was, and both end in keep().
 */
#include "PostgresCatalog.h"

#include "PostgresMessages.h"
#include "PostgresPipeline.h"

#include <QStringList>
#include <libpq-fe.h>

namespace {

// keep() reads these seven columns by position, so their order must match it. $1 lists tables by
// OID; $2 adds the ordinary and partitioned tables in the schemas of the search path. The COALESCE
// calls turn the NULL of a table without a primary key, or of a column without a default, into
// false. System columns have numbers below 1 and are left out.
const char* const kColumnsSql =
    "SELECT a.attrelid, c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
    "COALESCE(a.attnum = ANY (k.conkey), false), "
    "a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', "
    "false) "
    "FROM pg_catalog.pg_attribute a "
    "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
    "LEFT JOIN pg_catalog.pg_constraint k ON k.conrelid = c.oid AND k.contype = 'p' "
    "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
    "WHERE (a.attrelid = ANY ($1::oid[]) OR ($2::boolean AND c.relkind IN ('r', 'p') "
    "AND c.relnamespace IN (SELECT n.oid FROM pg_catalog.pg_namespace n "
    "WHERE n.nspname = ANY (current_schemas(false))))) "
    "AND a.attnum > 0 AND NOT a.attisdropped";

QString text(const PGresult* result, int row, int column)
{
    return QString::fromUtf8(PQgetvalue(result, row, column));
}

} // namespace

bool PostgresCatalog::knows(unsigned tableOid, int columnNumber) const
{
    const auto table = m_tables.constFind(tableOid);
    return table != m_tables.constEnd() && table->contains(columnNumber);
}

const PostgresColumnOrigin* PostgresCatalog::origin(pg_conn* conn, unsigned tableOid,
                                                    int columnNumber)
{
    if (!knows(tableOid, columnNumber))
        read(conn, {tableOid});
    const auto table = m_tables.constFind(tableOid);
    if (table == m_tables.constEnd())
        return nullptr;
    const auto column = table->constFind(columnNumber);
    // The pointer leads into the cache, so it must not be used after a later read or clear.
    return column == table->constEnd() ? nullptr : &*column;
}

void PostgresCatalog::learn(pg_conn* conn, const std::vector<std::pair<unsigned, int>>& columns)
{
    QList<unsigned> unknown;
    for (const auto& [table, column] : columns) {
        // One unknown column is enough to read its whole table, and a table is listed once: with
        // only column 1 of table 10 known, (10,1), (10,2), (20,1) and (20,2) ask for 10 and 20.
        if (!knows(table, column) && !unknown.contains(table))
            unknown << table;
    }
    if (!unknown.isEmpty())
        read(conn, unknown);
}

void PostgresCatalog::read(pg_conn* conn, const QList<unsigned>& tableOids)
{
    QStringList oids;
    for (unsigned oid : tableOids)
        oids << QString::number(oid);
    // An array in PostgreSQL's text form, such as {10,20}, so one parameter carries any number of
    // tables.
    const QByteArray array =
        (QLatin1Char('{') + oids.join(QLatin1Char(',')) + QLatin1Char('}')).toUtf8();
    // The first read takes every table that the statements' plain names can reach, so that
    // the next statements' tables are known without another round trip.
    const char* values[] = {array.constData(), m_tables.isEmpty() ? "t" : "f"};
    PostgresPipeline pipeline(conn);
    const PostgresSlot columns = pipeline.query(kColumnsSql, 2, nullptr, values);
    PostgresAnswers answers = pipeline.finish();
    // A silent server's connection is dropped by then: the next statement connects anew.
    if (pipeline.silent())
        throw PostgresMessages::silentServerError(conn);
    const PostgresResult& result = answers[columns];
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw PostgresMessages::statementError(conn, result.get(), QString::fromUtf8(kColumnsSql));
    // A table read again is replaced whole: a column dropped meanwhile is forgotten.
    for (unsigned oid : tableOids)
        m_tables.remove(oid);
    keep(result.get());
}

QByteArray PostgresCatalog::everyTableQuery()
{
    return kColumnsSql;
}

const char* const* PostgresCatalog::everyTableValues()
{
    // An empty OID list with the flag set selects by schema alone; static, so the pointers stay
    // valid after the call.
    static const char* const values[] = {"{}", "t"};
    return values;
}

void PostgresCatalog::learnEveryTable(pg_conn* conn, const pg_result* result)
{
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        throw PostgresMessages::statementError(conn, result, QString::fromUtf8(kColumnsSql));
    m_tables.clear();
    keep(result);
}

void PostgresCatalog::keep(const pg_result* result)
{
    for (int row = 0; row < PQntuples(result); ++row) {
        // operator[] creates a missing table or column entry, so rows of one table gather under it
        // in whatever order they come.
        Columns& columns = m_tables[text(result, row, 0).toUInt()];
        PostgresColumnOrigin& column = columns[text(result, row, 2).toInt()];
        column.table = text(result, row, 1);
        column.column = text(result, row, 3);
        column.declaredType = text(result, row, 4);
        column.primaryKey = text(result, row, 5) == QLatin1String("t");
        column.autoIncrement = text(result, row, 6) == QLatin1String("t");
    }
}
