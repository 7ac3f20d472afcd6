#include "RawPostgres.h"

#include <libpq-fe.h>
#include <memory>
#include <stdexcept>

namespace {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

Result run(PGconn* conn, const QString& sql, const QVariantList& values)
{
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(size_t(values.size()));
    for (const QVariant& value : values) {
        texts.push_back(value.isNull() ? QByteArray() : value.toString().toUtf8());
        pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    Result result(PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr,
                               pointers.data(), nullptr, nullptr, 0),
                  PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    return result;
}

} // namespace

RawPostgres::RawPostgres(const QString& conninfo)
    : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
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

size_t RawPostgres::fetch(const QString& sql, const QVariantList& values,
                          std::vector<std::vector<Value>>* out)
{
    std::vector<std::vector<Value>> local;
    std::vector<std::vector<Value>>& rows = out ? *out : local;
    rows.clear();
    const Result result = run(m_conn, sql, values);
    const int columns = PQnfields(result.get());
    std::vector<Oid> types;
    for (int c = 0; c < columns; ++c)
        types.push_back(PQftype(result.get(), c));
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        std::vector<Value>& row = rows.emplace_back(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result.get(), r, c))
                continue;
            const char* text = PQgetvalue(result.get(), r, c);
            switch (types[size_t(c)]) {
            case 20: // int8
            case 21: // int2
            case 23: // int4
                row[size_t(c)] = std::strtoll(text, nullptr, 10);
                break;
            default:
                row[size_t(c)] = std::string(text, size_t(PQgetlength(result.get(), r, c)));
                break;
            }
        }
    }
    return rows.size();
}

int RawPostgres::execute(const QString& sql, const QVariantList& values)
{
    const Result result = run(m_conn, sql, values);
    return std::atoi(PQcmdTuples(result.get()));
}
