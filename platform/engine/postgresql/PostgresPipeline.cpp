#include "PostgresPipeline.h"

#include "PostgresRoundTrips.h"

#include <libpq-fe.h>

void PostgresPipeline::ResultDeleter::operator()(pg_result* result) const
{
    PQclear(result);
}

PostgresPipeline::PostgresPipeline(pg_conn* conn)
    : m_conn(conn), m_queued(PQenterPipelineMode(conn) == 1)
{}

PostgresPipeline::~PostgresPipeline()
{
    PQexitPipelineMode(m_conn);
}

void PostgresPipeline::query(const QByteArray& text, int count, const unsigned* types,
                             const char* const* values, const int* lengths, const int* formats)
{
    m_queued =
        m_queued
        && PQsendQueryParams(m_conn, text.constData(), count, types, values, lengths, formats, 0);
    ++m_requests;
}

void PostgresPipeline::describe(const QByteArray& text, int count, const unsigned* types)
{
    m_queued = m_queued && PQsendPrepare(m_conn, "", text.constData(), count, types)
               && PQsendDescribePrepared(m_conn, "");
    m_requests += 2;
}

std::vector<PostgresPipeline::Result> PostgresPipeline::finish()
{
    std::vector<Result> results(m_requests);
    if (!m_queued || !PQpipelineSync(m_conn))
        return {};
    PostgresRoundTrips::count();
    size_t request = 0;
    for (;;) {
        Result result(PQgetResult(m_conn));
        if (!result) {
            if (PQstatus(m_conn) != CONNECTION_OK)
                break;
            ++request; // the end of one request's results
            continue;
        }
        if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC)
            break;
        if (request < results.size() && !results[request])
            results[request] = std::move(result);
    }
    return results;
}
