/*
 * Counts the server waits of four actions by reading a running total before and after each one.
 * The order is fixed: start-up makes the module that the others use, and the save edits a load row
 * of the teacher found by the search. Each count is printed against a fixed limit.
 */
#include "RoundTrips.h"

#include "PostgresRoundTrips.h"
#include "Timing.h"

#include <stdexcept>

namespace {

// The waits for the server that `action` costs.
long long roundTripsOf(const std::function<void()>& action)
{
    const long long before = PostgresRoundTrips::total();
    action();
    return PostgresRoundTrips::total() - before;
}

} // namespace

void reportRoundTrips(const BenchSize& size,
                      const std::function<std::unique_ptr<TDataModule2>()>& makeModule,
                      const QString& searchText)
{
    std::unique_ptr<TDataModule2> module;
    const long long startup = roundTripsOf([&] { module = makeModule(); });
    TADOQuery& teachers = *module->Prepod;
    const long long move = roundTripsOf([&] { teachers.next(); });
    const long long search = roundTripsOf([&] { module->findTeachers(searchText); });
    TDataSet& loads = *module->Tarvelo;
    if (loads.recordCount() < 1)
        throw std::runtime_error("the first teacher found has no load rows");
    const long long post = roundTripsOf([&] {
        loads.edit();
        // Adding 1 gives post a changed value to save.
        module->TarveloProvedeno->setValue(module->TarveloProvedeno->asInteger() + 1);
        loads.post();
    });
    // The ratio passes 1 when an action costs more than its limit: 2 waits against 1 print 2.00.
    report("roundtrips-startup", size.name, double(startup), 3);
    report("roundtrips-switch", size.name, double(move), 1);
    report("roundtrips-search", size.name, double(search), 1);
    report("roundtrips-post", size.name, double(post), 1);
}
