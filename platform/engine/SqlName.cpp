/*
 * Wraps an identifier in double quotes and doubles those inside, so a"b becomes "a""b"; an empty
 * identifier gives a bare pair.
 */
#include "SqlName.h"

namespace SqlName {

QString quoted(const QString& identifier)
{
    QString result;
    result.reserve(identifier.size() + 2);
    result += QLatin1Char('"');
    if (identifier.contains(QLatin1Char('"')))
        result += QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    else
        result += identifier;
    result += QLatin1Char('"');
    return result;
}

} // namespace SqlName
