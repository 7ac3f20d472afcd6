/*
 * Adds one set of totals to another field by field, turning a 64-bit overflow into an exception.
 */
#include "LoadTotals.h"

#include "ReportError.h"

namespace {

void addChecked(qint64& sum, qint64 value)
{
    if (__builtin_add_overflow(sum, value, &sum))
        throw EReportError(QStringLiteral("Сумма часов выходит за пределы 64-битного числа"));
}

} // namespace

// After a throw the earlier fields are already added, so the totals must not be used further.
void LoadTotals::add(const LoadTotals& other)
{
    addChecked(rows, other.rows);
    addChecked(hours, other.hours);
    addChecked(conducted, other.conducted);
    addChecked(withoutDiscipline, other.withoutDiscipline);
}
