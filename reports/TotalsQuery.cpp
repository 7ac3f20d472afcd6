#include "TotalsQuery.h"

#include "Engine.h"

namespace TotalsQuery {

QString statement()
{
    // The load rows are summed first, per teacher key, and only the teachers found are joined
    // in; a row without a discipline (none set, or a key that names none) counts with 0 hours.
    // The unary plus keeps SQLite from walking the teacher index, which reads the whole table
    // in random order: one pass over the table and a sort is three times as fast. The server
    // takes the same text: the grouped expression is also the selected one, as it requires, and
    // the casts tell it the type of a parameter bound as NULL. Names sort in Russian order on
    // both engines, and a teacher without a name comes first on both.
    return QStringLiteral(
        "SELECT Преподаватель.Код, Преподаватель.ФИО, n.Строк, n.Часы, n.Проведено, "
        "n.БезДисциплины\n"
        "FROM (SELECT +Тарвело.Преподаватель AS Код, count(*) AS Строк,\n"
        "             coalesce(sum(Дисциплина.Часы), 0) AS Часы,\n"
        "             coalesce(sum(Тарвело.Проведено), 0) AS Проведено,\n"
        "             count(*) - count(Дисциплина.Код) AS БезДисциплины\n"
        "      FROM Тарвело LEFT JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина\n"
        "      WHERE (CAST(:year AS INTEGER) IS NULL OR Тарвело.Год = :year)\n"
        "        AND (CAST(:semester AS INTEGER) IS NULL OR Тарвело.Семестр = :semester)\n"
        "      GROUP BY +Тарвело.Преподаватель) AS n\n"
        "JOIN Преподаватель ON Преподаватель.Код = n.Код\n"
        "ORDER BY Преподаватель.ФИО COLLATE RUSSIAN NULLS FIRST, Преподаватель.Код");
}

DepartmentTotals read(Engine& engine, const ReportPeriod& period)
{
    const std::unique_ptr<EngineStatement> query = engine.prepare(statement());
    query->bind(QStringLiteral(":year"), optionalValue(period.year));
    query->bind(QStringLiteral(":semester"), optionalValue(period.semester));

    DepartmentTotals totals;
    totals.period = period;
    const std::vector<RowValues> rows = query->fetchAll();
    totals.teachers.reserve(rows.size());
    for (const RowValues& row : rows) {
        TeacherTotals& teacher = totals.teachers.emplace_back();
        teacher.key = row[0].toLongLong();
        teacher.name = row[1].toString();
        teacher.load.rows = row[2].toLongLong();
        teacher.load.hours = row[3].toLongLong();
        teacher.load.conducted = row[4].toLongLong();
        teacher.load.withoutDiscipline = row[5].toLongLong();
        totals.sum.add(teacher.load);
    }
    return totals;
}

std::vector<int> years(Engine& engine)
{
    const std::unique_ptr<EngineStatement> query = engine.prepare(
        QStringLiteral("SELECT DISTINCT Год FROM Тарвело WHERE Год IS NOT NULL ORDER BY Год"));
    std::vector<int> result;
    for (const RowValues& row : query->fetchAll())
        result.push_back(row[0].toInt());
    return result;
}

} // namespace TotalsQuery
