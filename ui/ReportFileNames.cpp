/*
 * Builds suggested file names from a fixed word, the teacher's name where there is one, and the
 * limits of the period. A part of the period without a limit adds nothing, so a report over all
 * years is plainly "сводка".
 */
#include "ReportFileNames.h"

namespace {

// "-2025", "-семестр1", both or neither.
QString periodPart(const ReportPeriod& period)
{
    QString part;
    if (period.year)
        part += QStringLiteral("-%1").arg(*period.year);
    if (period.semester)
        part += QStringLiteral("-семестр%1").arg(*period.semester);
    return part;
}

// Folder separators, characters that file systems refuse and control characters become "_".
QString safeForFileName(const QString& text)
{
    // Each refused character is replaced by one "_", so "Иванов/Пётр" becomes "Иванов_Пётр".
    // Spaces at the ends are cut, while those inside and dots stay.
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString safe = text.trimmed();
    for (QChar& c : safe)
        if (c.category() == QChar::Other_Control || refused.contains(c))
            c = QLatin1Char('_');
    return safe;
}

} // namespace

namespace ReportFileNames {

QString totals(const ReportPeriod& period)
{
    return QStringLiteral("сводка") + periodPart(period);
}

QString loadSheet(const QString& teacherName, const ReportPeriod& period)
{
    // Only the name is cleaned, since the other parts are fixed text and numbers.
    return QStringLiteral("лист-нагрузки-") + safeForFileName(teacherName) + periodPart(period);
}

} // namespace ReportFileNames
