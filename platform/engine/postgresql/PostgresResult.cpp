/*
 * Frees the held result through PQclear, which accepts null, so empty and moved-from objects need
 * no check.
 */
#include "PostgresResult.h"

#include <libpq-fe.h>
#include <utility>

PostgresResult::~PostgresResult()
{
    PQclear(m_result);
}

PostgresResult::PostgresResult(PostgresResult&& other) noexcept
    : m_result(std::exchange(other.m_result, nullptr))
{}

PostgresResult& PostgresResult::operator=(PostgresResult&& other) noexcept
{
    if (this != &other)
        reset(std::exchange(other.m_result, nullptr));
    return *this;
}

void PostgresResult::reset(pg_result* result)
{
    // The new result is in place before the old one is cleared.
    PQclear(std::exchange(m_result, result));
}
