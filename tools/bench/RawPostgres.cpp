/*
 * Runs SQL through libpq and copies the answers into RawRows. The constructor opens the one
 * connection that fetch and execute share. fetch sends its SQL text anew on each call, while
 * execute keeps a map from SQL text to prepared name. Parameters go out as text in both, and each
 * PGresult is checked and owned by a Result, so an exception frees it too.
 */
#include "RawPostgres.h"

#include <charconv>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// The pointers borrow the bytes held in texts, so a Parameters must outlive the libpq call that
// reads it; a null variant becomes a null pointer, which libpq sends as SQL NULL.
struct Parameters {
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;

    explicit Parameters(const QVariantList& values)
    {
        texts.reserve(size_t(values.size()));
        for (const QVariant& value : values) {
            texts.push_back(value.isNull() ? QByteArray() : value.toString().toUtf8());
            pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
        }
    }
};

// Takes ownership of the answer first, so that throwing on a bad status still clears it.
Result checked(PGconn* conn, PGresult* answer)
{
    Result result(answer, PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    return result;
}

Result run(PGconn* conn, const QString& sql, const QVariantList& values)
{
    const Parameters parameters(values);
    return checked(conn, PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr,
                                      parameters.pointers.data(), nullptr, nullptr, 0));
}

enum class ColumnKind { integer, real, text };

// Types not listed, numeric and date among them, are copied as the text the server sends.
ColumnKind kindOf(Oid type)
{
    switch (type) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return ColumnKind::integer;
    case 700: // float4
    case 701: // float8
        return ColumnKind::real;
    default:
        return ColumnKind::text;
    }
}

} // namespace

RawPostgres::RawPostgres(const QString& conninfo)
    : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message belongs to the connection and is copied before PQfinish frees it; the
        // destructor does not run when a constructor throws.
        const std::string error = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        throw std::runtime_error("raw connect failed: " + error);
    }
    PQsetClientEncoding(m_conn, "UTF8");
}

RawPostgres::~RawPostgres()
{
    PQfinish(m_conn);
}

size_t RawPostgres::fetch(const QString& sql, const QVariantList& values, RawRows* out)
{
    RawRows local;
    RawRows& rows = out ? *out : local;
    const Result result = run(m_conn, sql, values);
    PGresult* res = result.get();
    const int columns = PQnfields(res);
    const int count = PQntuples(res);
    std::vector<ColumnKind> kinds;
    for (int c = 0; c < columns; ++c)
        kinds.push_back(kindOf(PQftype(res, c)));
    size_t textBytes = 0;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columns; ++c)
            if (kinds[size_t(c)] == ColumnKind::text)
                textBytes += size_t(PQgetlength(res, r, c));
    // reset comes before reserve, which multiplies by the column count: 100 rows of 3 columns
    // reserve 300 cells.
    rows.reset(columns);
    rows.reserve(size_t(count), textBytes);
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res, r, c)) {
                rows.addNull();
                continue;
            }
            const char* text = PQgetvalue(res, r, c);
            const char* end = text + PQgetlength(res, r, c);
            switch (kinds[size_t(c)]) {
            case ColumnKind::integer: {
                long long number = 0;
                std::from_chars(text, end, number);
                rows.addInteger(number);
                break;
            }
            case ColumnKind::real: {
                double number = 0;
                std::from_chars(text, end, number);
                rows.addReal(number);
                break;
            }
            case ColumnKind::text:
                rows.addText(text, size_t(end - text));
                break;
            }
        }
    }
    return rows.size();
}

int RawPostgres::execute(const QString& sql, const QVariantList& values)
{
    auto named = m_named.constFind(sql);
    if (named == m_named.cend()) {
        // Names count up from raw_1. The map is filled only after the prepare succeeded, so a
        // failed one is tried again on the next call.
        const QByteArray name = "raw_" + QByteArray::number(m_named.size() + 1);
        checked(m_conn, PQprepare(m_conn, name.constData(), sql.toUtf8().constData(),
                                  int(values.size()), nullptr));
        named = m_named.insert(sql, name);
    }
    const Parameters parameters(values);
    const Result result =
        checked(m_conn, PQexecPrepared(m_conn, named->constData(), int(values.size()),
                                       parameters.pointers.data(), nullptr, nullptr, 0));
    // PQcmdTuples gives an empty string for a command without a row count, which atoi turns into
    // 0.
    return std::atoi(PQcmdTuples(result.get()));
}
