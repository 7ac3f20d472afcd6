/*
 * Keeps one process-wide atomic tally; relaxed order suffices because it guards no other data.
 */
#include "PostgresRoundTrips.h"

#include <atomic>

namespace {

std::atomic<long long> g_roundTrips{0};

} // namespace

void PostgresRoundTrips::count()
{
    g_roundTrips.fetch_add(1, std::memory_order_relaxed);
}

long long PostgresRoundTrips::total()
{
    return g_roundTrips.load(std::memory_order_relaxed);
}
