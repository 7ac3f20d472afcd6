/*
 * Puts a period's two optional choices into words for a heading and into parameters for a
 * statement.
 */
#include "ReportPeriod.h"

QString ReportPeriod::description() const
{
    const QString years = year ? QStringLiteral("%1 год").arg(*year) : QStringLiteral("все годы");
    const QString semesters =
        semester ? QStringLiteral("%1 семестр").arg(*semester) : QStringLiteral("оба семестра");
    return years + QStringLiteral(", ") + semesters;
}

QVariant optionalValue(const std::optional<int>& choice)
{
    // Only presence is tested, so 0 stays a value.
    return choice ? QVariant(*choice) : QVariant();
}
