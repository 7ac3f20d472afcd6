/*
 * Tells which table column a result column comes from, with its declared type and whether it is a
 * key or numbered by the server. Lookups go to a cache held per table OID and column number; a
 * miss reads all live columns of the table in one query and stores them together. The cache
 * belongs to one connection's database, so its owner clears it when the connection changes.
 */
#include "PostgresCatalog.h"

#include "PostgresMessages.h"

#include <libpq-fe.h>
#include <memory>

namespace {

// The two COALESCE calls turn the nulls of a table without a primary key, or of a column without a
// default, into false. System columns (attnum below 1) and dropped ones are left out.
const char* const kColumnsSql = "SELECT c.relname, a.attnum, a.attname, format_type(a.atttypid, a.atttypmod), "
                                "COALESCE(a.attnum = ANY (k.conkey), false), "
                                "a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', "
                                "false) "
                                "FROM pg_catalog.pg_attribute a "
                                "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                "LEFT JOIN pg_catalog.pg_constraint k ON k.conrelid = c.oid AND k.contype = 'p' "
                                "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                "WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped";

QString text(const PGresult* result, int row, int column)
{
    return QString::fromUtf8(PQgetvalue(result, row, column));
}

} // namespace

const PostgresColumnOrigin* PostgresCatalog::origin(pg_conn* conn, unsigned tableOid, int columnNumber)
{
    auto table = m_tables.find(tableOid);
    // A known table that lacks the column is read again, so a column added after the first read is
    // still found. If the second read lacks it too, the result is null. The pointer leads into the
    // cache: use it before the cache is refilled or cleared.
    if (table == m_tables.end() || !table->contains(columnNumber))
        table = m_tables.insert(tableOid, read(conn, tableOid));
    const auto column = table->constFind(columnNumber);
    return column == table->constEnd() ? nullptr : &*column;
}

PostgresCatalog::Columns PostgresCatalog::read(pg_conn* conn, unsigned tableOid) const
{
    const QByteArray oid = QByteArray::number(tableOid);
    const char* values[] = {oid.constData()};
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexecParams(conn, kColumnsSql, 1, nullptr, values, nullptr, nullptr, 0), PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw PostgresMessages::statementError(conn, result.get(), QString::fromUtf8(kColumnsSql));
    Columns columns;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        // Keyed by attnum, the same number that libpq's PQftablecol gives for a result column.
        PostgresColumnOrigin& column = columns[text(result.get(), row, 1).toInt()];
        column.table = text(result.get(), row, 0);
        column.column = text(result.get(), row, 2);
        column.declaredType = text(result.get(), row, 3);
        column.primaryKey = text(result.get(), row, 4) == QLatin1String("t");
        column.autoIncrement = text(result.get(), row, 5) == QLatin1String("t");
    }
    return columns;
}
