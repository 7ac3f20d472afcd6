#pragma once
// Several requests to a PostgreSQL server sent at once and answered in one round trip (libpq's
// pipeline mode): statements with their parameters, and the parse and description of a
// statement. Each request queued hands back the slot of its answer; finish() sends them, waits
// once for the server's answers and hands back the first result of each request, found by its
// slot (PostgresAnswers), so that no answer is found by counting. The requests up to a sync() form
// one part, run as one implicit transaction: a request after one that failed in the same part is
// not run, its result says so (PGRES_PIPELINE_ABORTED), and what the part set is undone. Every
// result up to the end of the pipeline is read, so the connection leaves pipeline mode clean.

#include "PostgresResult.h"

#include <QByteArray>
#include <cstddef>
#include <functional>
#include <vector>

struct pg_conn;

// Where one request's answer is among a pipeline's answers; a slot not given by a request finds
// no answer.
class PostgresSlot {
public:
    PostgresSlot() = default;

private:
    friend class PostgresPipeline;
    friend class PostgresAnswers;
    explicit PostgresSlot(size_t index) : m_index(index) {}
    size_t m_index = size_t(-1);
};

// The answers of one round trip, one per request, each found by the slot its request gave.
class PostgresAnswers {
public:
    // The answer in `slot`, empty when it did not come (or nothing could be sent); take it away
    // with std::move to own it.
    PostgresResult& operator[](PostgresSlot slot);
    // Whether the requests could be sent at all.
    bool sent() const { return m_sent; }

private:
    friend class PostgresPipeline;
    std::vector<PostgresResult> m_results;
    bool m_sent = false;
    PostgresResult m_none;
};

class PostgresPipeline {
public:
    // The two answers of describe().
    struct Description {
        PostgresSlot parse;
        PostgresSlot columns;
    };

    // Enters pipeline mode on `conn`, which must be idle; sending fails when it cannot.
    // `whenSlow`, if given, is called once when the answers are slow to come (see finish()).
    explicit PostgresPipeline(pg_conn* conn, std::function<void()> whenSlow = {});
    ~PostgresPipeline();
    PostgresPipeline(const PostgresPipeline&) = delete;
    PostgresPipeline& operator=(const PostgresPipeline&) = delete;

    // One statement, with its parameters as PQexecParams takes them (none by default).
    PostgresSlot query(const QByteArray& text, int count = 0, const unsigned* types = nullptr,
                       const char* const* values = nullptr, const int* lengths = nullptr,
                       const int* formats = nullptr);
    // The statement parsed under `name`, for queryPrepared() to run in this session.
    PostgresSlot prepare(const QByteArray& name, const QByteArray& text, int count,
                         const unsigned* types);
    // The statement parsed under `name`, run with its parameters.
    PostgresSlot queryPrepared(const QByteArray& name, int count, const char* const* values,
                               const int* lengths, const int* formats);
    // Two requests: the statement parsed as the unnamed statement, then its description.
    Description describe(const QByteArray& text, int count, const unsigned* types);
    // Asks the server to send the answers so far at once, ahead of whatever it does next (the
    // commit at the end of the part, say).
    void flush();
    // Ends a part: what follows runs apart from what came before, yet in the same round trip.
    void sync();
    // Ends a part as sync() does, and counts as a request of its own whose result tells how the
    // part's implicit transaction ended: an empty PGRES_COMMAND_OK when the server ended it (a
    // commit, or the rollback of a part that failed), the server's error when it refused the
    // commit, empty when its answer did not come.
    PostgresSlot endTransaction();
    // Sends everything queued and waits for the answers: one result per request (empty when the
    // connection broke before it came). No answer within slowAnswerMs counts as slow; a server
    // silent past PostgresSilence's limit ends the wait, its connection dropped (silent()).
    PostgresAnswers finish();
    static constexpr int slowAnswerMs = 200;
    // Whether finish() gave up on a silent server; the answers it has not received are empty.
    bool silent() const { return m_silent; }

private:
    pg_conn* m_conn;
    std::function<void()> m_whenSlow;
    bool m_queued;
    // Counts a request queued; its slot.
    PostgresSlot request();

    size_t m_requests = 0;
    // Where each part ends: the first request after it, and whether its end is a request of
    // its own (endTransaction()).
    struct PartEnd {
        size_t next;
        bool answered;
    };
    std::vector<PartEnd> m_partEnds;
    bool m_partOpen = false; // requests were queued since the last sync
    bool m_silent = false;
};
