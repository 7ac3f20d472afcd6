/*
 * Turns the results of the two queries into tables of finished text, so that a writer has nothing
 * left to calculate or format. Each builder fills the columns, their numeric flags and the cells
 * in one shared order, then takes the totals row from the sums the query result already carries.
 * An overrun shows twice in a row, as the text of the mark column and as the flag a painter can
 * colour by.
 */
#include "ReportTable.h"

namespace {

// Plain digits whatever the locale: 12345 gives "12345", without group separators.
QString number(qint64 value)
{
    return QString::number(value);
}

// Empty stays empty: a value not set is not a 0.
QString optionalNumber(const QVariant& value)
{
    return value.isValid() ? value.toString() : QString();
}

QString mark(const LoadTotals& load)
{
    return load.overrun() ? overrunMark() : QString();
}

} // namespace

QString overrunMark()
{
    return QStringLiteral("сверх плана");
}

ReportTable totalsTable(const DepartmentTotals& totals)
{
    ReportTable table;
    table.title = QStringLiteral("Сводка нагрузки");
    table.headings = {totals.period.description()};
    table.columns = {QStringLiteral("Преподаватель"), QStringLiteral("Строк"),
                     QStringLiteral("Часы"),          QStringLiteral("Проведено"),
                     QStringLiteral("Осталось"),      QStringLiteral("без дисциплины"),
                     QStringLiteral("Отметка")};
    // Matches the columns by position, as do the cells below; a column added or moved must change
    // in all three.
    table.numeric = {false, true, true, true, true, true, false};
    const auto cells = [](const QString& name, const LoadTotals& load) {
        return QStringList{name,
                           number(load.rows),
                           number(load.hours),
                           number(load.conducted),
                           number(load.remaining()),
                           number(load.withoutDiscipline),
                           mark(load)};
    };
    table.rows.reserve(totals.teachers.size());
    for (const TeacherTotals& teacher : totals.teachers)
        table.rows.push_back({cells(teacher.name, teacher.load), teacher.load.overrun()});
    // The mark follows the department's sums, not the teachers' marks: one teacher 5 hours over
    // and another with 8 left leave 3, so this row is unmarked.
    table.totals = {cells(QStringLiteral("Итого"), totals.sum), totals.sum.overrun()};
    return table;
}

ReportTable loadSheetTable(const LoadSheet& sheet)
{
    ReportTable table;
    table.title = QStringLiteral("Лист нагрузки");
    table.headings = {sheet.teacherName, sheet.period.description()};
    table.columns = {QStringLiteral("Год"),        QStringLiteral("Семестр"),
                     QStringLiteral("Дисциплина"), QStringLiteral("Часы"),
                     QStringLiteral("Проведено"),  QStringLiteral("Осталось часов"),
                     QStringLiteral("Отметка")};
    table.numeric = {true, true, false, true, true, true, false};
    // Unset hours leave an empty cell, but the remainder is always printed. A remainder of 0 is
    // not an overrun; -1 is.
    for (const LoadSheetRow& row : sheet.rows)
        table.rows.push_back(
            {{optionalNumber(row.year), optionalNumber(row.semester), row.discipline,
              optionalNumber(row.hours), optionalNumber(row.conducted), number(row.remaining),
              row.remaining < 0 ? overrunMark() : QString()},
             row.remaining < 0});
    const LoadTotals& sum = sheet.sum;
    // Goes into the discipline column, which has nothing to add up.
    const QString count =
        QStringLiteral("строк: %1, без дисциплины: %2").arg(sum.rows).arg(sum.withoutDiscipline);
    // The empty second cell stands for the semester and keeps the later sums under their headings.
    table.totals = {{QStringLiteral("Итого"), QString(), count, number(sum.hours),
                     number(sum.conducted), number(sum.remaining()), mark(sum)},
                    sum.overrun()};
    table.signatures = {{QStringLiteral("Преподаватель"), sheet.teacherName},
                        {QStringLiteral("Заведующий кафедрой"), QString()}};
    return table;
}
