#include "TotalsQuery.h"

#include "Engine.h"
#include "EngineSnapshot.h"
#include "ReportError.h"

namespace {

// A product of a discipline's hours and its rows that left the 64-bit range: SQLite turns it into
// a real number, which the sum and the cast would pass on as a wrong figure.
void refuseOverflow(const QVariant& overflow)
{
    if (overflow.toLongLong() != 0)
        throw EReportError(QStringLiteral("Сумма часов выходит за пределы 64-битного числа"));
}

// Runs the totals statement on whatever prepares it: the program's engine or a snapshot.
template <class Source>
DepartmentTotals readTotals(Source& source, const ReportPeriod& period)
{
    const std::unique_ptr<EngineStatement> query = source.prepare(TotalsQuery::statement());
    query->bind(QStringLiteral(":year"), optionalValue(period.year));
    query->bind(QStringLiteral(":semester"), optionalValue(period.semester));

    DepartmentTotals totals;
    totals.period = period;
    RowValues row;
    while (query->step()) {
        query->readRow(row);
        TeacherTotals& teacher = totals.teachers.emplace_back();
        teacher.key = row[0].toLongLong();
        teacher.name = row[1].toString();
        refuseOverflow(row[6]);
        teacher.load.rows = row[2].toLongLong();
        teacher.load.hours = row[3].toLongLong();
        teacher.load.conducted = row[4].toLongLong();
        teacher.load.withoutDiscipline = row[5].toLongLong();
        totals.sum.add(teacher.load);
    }
    query->reset();
    return totals;
}

template <class Source>
std::vector<int> readYears(Source& source)
{
    const std::unique_ptr<EngineStatement> query = source.prepare(TotalsQuery::yearsStatement());
    std::vector<int> result;
    for (const RowValues& row : query->fetchAll())
        result.push_back(row[0].toInt());
    return result;
}

} // namespace

namespace TotalsQuery {

QString statement()
{
    // The load rows are summed per teacher and discipline first, so a discipline's hours are
    // looked up once per pair instead of once per row; the index Тарвело_Сводка holds every
    // column read here, grouped by discipline and teacher (the grouping's terms in another
    // order), so SQLite reads it once, without a sort and without the table. Only the teachers
    // found are joined in; a row without a discipline (none set, or a key that names none) counts
    // with 0 hours. The server takes the same text: the casts keep its sums in 64 bits (a wider sum
    // fails there) and tell it the type of a parameter bound as NULL. The last column tells a
    // product of hours and rows beyond 64 bits, which SQLite would not refuse by itself. Names sort
    // in Russian order on both engines, and a teacher without a name comes first on both.
    return QStringLiteral(
        "SELECT Преподаватель.Код, Преподаватель.ФИО,\n"
        "       CAST(sum(n.Строк) AS BIGINT),\n"
        "       CAST(sum(n.Строк * coalesce(Дисциплина.Часы, 0)) AS BIGINT),\n"
        "       CAST(sum(n.Проведено) AS BIGINT),\n"
        "       CAST(sum(CASE WHEN Дисциплина.Код IS NULL THEN n.Строк ELSE 0 END) AS BIGINT),\n"
        "       max(CASE WHEN abs(coalesce(Дисциплина.Часы, 0)) > 9223372036854775807 / n.Строк\n"
        "                THEN 1 ELSE 0 END)\n"
        "FROM (SELECT Тарвело.Преподаватель AS Код, Тарвело.Дисциплина AS Дисциплина,\n"
        "             count(*) AS Строк, coalesce(sum(Тарвело.Проведено), 0) AS Проведено\n"
        "      FROM Тарвело\n"
        "      WHERE (CAST(:year AS INTEGER) IS NULL OR Тарвело.Год = :year)\n"
        "        AND (CAST(:semester AS INTEGER) IS NULL OR Тарвело.Семестр = :semester)\n"
        "      GROUP BY Тарвело.Преподаватель, Тарвело.Дисциплина) AS n\n"
        "LEFT JOIN Дисциплина ON Дисциплина.Код = n.Дисциплина\n"
        "JOIN Преподаватель ON Преподаватель.Код = n.Код\n"
        "GROUP BY Преподаватель.Код, Преподаватель.ФИО\n"
        "ORDER BY Преподаватель.ФИО COLLATE RUSSIAN NULLS FIRST, Преподаватель.Код");
}

QString yearsStatement()
{
    // Each step asks for the least year above the last one: with the index Тарвело_Год that is
    // one look into the index per year, instead of a pass over every load row.
    return QStringLiteral(
        "WITH RECURSIVE Годы(Год) AS (\n"
        "    SELECT min(Тарвело.Год) FROM Тарвело\n"
        "    UNION ALL\n"
        "    SELECT (SELECT min(Тарвело.Год) FROM Тарвело WHERE Тарвело.Год > Годы.Год)\n"
        "    FROM Годы WHERE Годы.Год IS NOT NULL)\n"
        "SELECT Год FROM Годы WHERE Год IS NOT NULL");
}

DepartmentTotals read(Engine& engine, const ReportPeriod& period)
{
    return readTotals(engine, period);
}

std::vector<int> years(Engine& engine)
{
    return readYears(engine);
}

TotalsMoment readMoment(EngineSnapshot& snapshot, const ReportPeriod& period)
{
    TotalsMoment moment;
    moment.years = readYears(snapshot);
    moment.totals = readTotals(snapshot, period);
    return moment;
}

} // namespace TotalsQuery
