#include "PostgresPipeline.h"

#include "PostgresRoundTrips.h"

#include <libpq-fe.h>
#include <poll.h>

void PostgresPipeline::ResultDeleter::operator()(pg_result* result) const
{
    PQclear(result);
}

PostgresPipeline::PostgresPipeline(pg_conn* conn, std::function<void()> whenSlow)
    : m_conn(conn), m_whenSlow(std::move(whenSlow)), m_queued(PQenterPipelineMode(conn) == 1)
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
    m_partOpen = true;
}

void PostgresPipeline::describe(const QByteArray& text, int count, const unsigned* types)
{
    m_queued = m_queued && PQsendPrepare(m_conn, "", text.constData(), count, types)
               && PQsendDescribePrepared(m_conn, "");
    m_requests += 2;
    m_partOpen = true;
}

void PostgresPipeline::sync()
{
    m_queued = m_queued && PQpipelineSync(m_conn);
    ++m_syncs;
    m_partOpen = false;
}

std::vector<PostgresPipeline::Result> PostgresPipeline::finish()
{
    std::vector<Result> results(m_requests);
    if (m_partOpen || m_syncs == 0)
        sync();
    if (!m_queued)
        return {};
    PostgresRoundTrips::count();
    if (m_whenSlow) {
        pollfd answer{PQsocket(m_conn), POLLIN, 0};
        if (::poll(&answer, 1, slowAnswerMs) == 0)
            m_whenSlow();
    }
    size_t request = 0;
    for (int synced = 0; synced < m_syncs;) {
        Result result(PQgetResult(m_conn));
        if (!result) {
            if (PQstatus(m_conn) != CONNECTION_OK)
                break;
            ++request; // the end of one request's results
            continue;
        }
        if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC)
            ++synced;
        else if (request < results.size() && !results[request])
            results[request] = std::move(result);
    }
    return results;
}
