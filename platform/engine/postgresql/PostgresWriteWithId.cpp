/*
 * Makes a write return its transaction's number and then separates that number from the answer.
 * asked() extends the text, and takeNumber() reads the last column and rebuilds the result without
 * it. It takes that column for the number unchecked, so it may only be given answers to texts that
 * asked() extended.
 */
#include "PostgresWriteWithId.h"

#include "SqlScanner.h"

#include <libpq-fe.h>
#include <utility>
#include <vector>

namespace PostgresWriteWithId {

QByteArray asked(const QByteArray& text)
{
    const QString sql = QString::fromUtf8(text);
    const std::vector<SqlToken> tokens =
        SqlScanner::tokens(sql, SqlScanner::Brackets::AreCharacters);
    bool first = true;
    bool returning = false;
    for (const SqlToken& token : tokens) {
        if (token.kind == SqlToken::Blank)
            continue;
        const QString word = token.kind == SqlToken::Word ? token.text(sql).toUpper() : QString();
        // A statement that starts with WITH is refused too, even if it writes.
        if (first && word != QLatin1String("UPDATE") && word != QLatin1String("DELETE")
            && word != QLatin1String("INSERT"))
            return {};
        first = false;
        // Even a closing semicolon refuses the text, since the added clause would come after it.
        if (token.kind == SqlToken::Other && token.text(sql) == QLatin1String(";"))
            return {};
        returning = returning || word == QLatin1String("RETURNING");
    }
    if (first)
        return {};
    // On a line of its own, so that a comment that ends the text cannot take it in.
    return text + (returning ? "\n, txid_current()" : "\nRETURNING txid_current()");
}

QString takeNumber(PostgresResult& answer)
{
    const pg_result* result = answer.get();
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQnfields(result) < 1)
        return {};
    // Also the index of the number's column: for "a, b, txid_current()" it is 2.
    const int columns = PQnfields(result) - 1;
    const QString number =
        PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, columns)) : QString();
    // Copies neither columns nor rows, as their flags are not given, but keeps the command status,
    // so PQcmdTuples still tells the rows changed.
    PostgresResult alone(PQcopyResult(result, PG_COPYRES_EVENTS | PG_COPYRES_NOTICEHOOKS));
    std::vector<PGresAttDesc> attributes(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column)
        attributes[size_t(column)] = {PQfname(result, column),     PQftable(result, column),
                                      PQftablecol(result, column), PQfformat(result, column),
                                      PQftype(result, column),     PQfsize(result, column),
                                      PQfmod(result, column)};
    bool copied = alone && PQsetResultAttrs(alone.get(), columns, attributes.data());
    // PQsetvalue adds a row when the index equals the current row count, so rows must go in
    // ascending order. Length -1 stores NULL.
    for (int row = 0; copied && row < PQntuples(result); ++row)
        for (int column = 0; copied && column < columns; ++column)
            copied = PQsetvalue(
                alone.get(), row, column, PQgetvalue(result, row, column),
                PQgetisnull(result, row, column) ? -1 : PQgetlength(result, row, column));
    if (!copied)
        return {};
    // Frees the old result; the number was copied out of it before.
    answer = std::move(alone);
    return number;
}

} // namespace PostgresWriteWithId
