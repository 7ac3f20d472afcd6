/*
 * Queues requests through libpq's PQsend calls, numbering each one, and matches the answers to
 * those numbers by position as they stream back. Every queued request raises m_requests, and
 * sync() records that count as the end of a part. finish() closes an open part, then walks the
 * parts in order, moving one request forward at each null from PQgetResult until the part's sync
 * result appears.
 */
#include "PostgresPipeline.h"

#include "PostgresRoundTrips.h"
#include "PostgresSilence.h"

#include <libpq-fe.h>
#include <poll.h>

PostgresResult& PostgresAnswers::operator[](PostgresSlot slot)
{
    // A default slot holds the largest size_t, so it fails this test and yields the empty m_none,
    // as does a slot past the last request.
    return slot.m_index < m_results.size() ? m_results[slot.m_index] : m_none;
}

PostgresPipeline::PostgresPipeline(pg_conn* conn, std::function<void()> whenSlow)
    : m_conn(conn), m_whenSlow(std::move(whenSlow)), m_queued(PQenterPipelineMode(conn) == 1)
{}

PostgresPipeline::~PostgresPipeline()
{
    PQexitPipelineMode(m_conn);
}

PostgresSlot PostgresPipeline::request()
{
    m_partOpen = true;
    return PostgresSlot(m_requests++);
}

PostgresSlot PostgresPipeline::query(const QByteArray& text, int count, const unsigned* types,
                                     const char* const* values, const int* lengths,
                                     const int* formats)
{
    // After one failed send nothing more is queued, yet request() still numbers the request, so
    // the slots keep fitting the results vector.
    m_queued =
        m_queued
        && PQsendQueryParams(m_conn, text.constData(), count, types, values, lengths, formats, 0);
    return request();
}

PostgresSlot PostgresPipeline::prepare(const QByteArray& name, const QByteArray& text, int count,
                                       const unsigned* types)
{
    m_queued = m_queued && PQsendPrepare(m_conn, name.constData(), text.constData(), count, types);
    return request();
}

PostgresSlot PostgresPipeline::queryPrepared(const QByteArray& name, int count,
                                             const char* const* values, const int* lengths,
                                             const int* formats)
{
    m_queued = m_queued
               && PQsendQueryPrepared(m_conn, name.constData(), count, values, lengths, formats, 0);
    return request();
}

PostgresPipeline::Description PostgresPipeline::describe(const QByteArray& text, int count,
                                                         const unsigned* types)
{
    m_queued = m_queued && PQsendPrepare(m_conn, "", text.constData(), count, types);
    const PostgresSlot parse = request();
    m_queued = m_queued && PQsendDescribePrepared(m_conn, "");
    return {parse, request()};
}

void PostgresPipeline::flush()
{
    m_queued = m_queued && PQsendFlushRequest(m_conn);
}

void PostgresPipeline::sync()
{
    m_queued = m_queued && PQpipelineSync(m_conn);
    m_partEnds.push_back({m_requests, false});
    m_partOpen = false;
}

PostgresSlot PostgresPipeline::endTransaction()
{
    const PostgresSlot end = request();
    sync();
    m_partEnds.back().answered = true;
    return end;
}

PostgresAnswers PostgresPipeline::finish()
{
    PostgresAnswers answers;
    answers.m_results.resize(m_requests);
    std::vector<PostgresResult>& results = answers.m_results;
    if (m_partOpen || m_partEnds.empty())
        sync();
    if (!m_queued)
        return answers;
    answers.m_sent = true;
    PostgresRoundTrips::count();
    if (m_whenSlow) {
        pollfd answer{PQsocket(m_conn), POLLIN, 0};
        if (::poll(&answer, 1, slowAnswerMs) == 0)
            m_whenSlow();
        else
            PQconsumeInput(m_conn); // read now, so that libpq does not wait for it once more
    }
    size_t answering = 0; // the request whose results come now
    for (const PartEnd& end : m_partEnds) {
        for (;;) {
            if (!PostgresSilence::awaitResult(m_conn)) {
                m_silent = true;
                PostgresSilence::dropSilent(m_conn);
                return answers;
            }
            PostgresResult result(PQgetResult(m_conn));
            if (!result) {
                // PQgetResult gives null both after a request's results and on a dead connection;
                // without this check a broken one would loop forever.
                if (PQstatus(m_conn) != CONNECTION_OK)
                    return answers;
                ++answering; // the end of one request's results
                continue;
            }
            if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC)
                break;
            // An error at the end of the part comes after the last request's results: it is the
            // answer of the part's end when that is a request.
            if (answering < end.next && !results[answering])
                results[answering] = std::move(result);
        }
        // With two queries and endTransaction(), next is 3 and the end holds slot 2. A good commit
        // brings only the sync result, so slot 2 is still empty here and gets a made-up success; a
        // commit error has already landed in it.
        if (end.answered && !results[end.next - 1])
            results[end.next - 1].reset(PQmakeEmptyPGresult(m_conn, PGRES_COMMAND_OK));
        // The end's slot has no null of its own after a good commit, so answering stands at 2
        // here; the next part starts at 3.
        answering = end.next;
    }
    return answers;
}
