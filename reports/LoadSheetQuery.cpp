/*
 * Resolves what the user typed to a teacher's key and reads that teacher's load with its sums.
 * Values reach the SQL as bound parameters. read() takes a key such as findTeacher() returns,
 * looks up the name first, and then fills the sheet's rows and its totals in a single pass over
 * the result.
 */
#include "LoadSheetQuery.h"

#include "Engine.h"
#include "ReportError.h"

#include <QStringList>

namespace {

// An invalid variant counts as 0, and so does a value that toLongLong() cannot convert.
qint64 wholeNumber(const QVariant& value)
{
    return value.isValid() ? value.toLongLong() : 0;
}

std::vector<RowValues> fetch(Engine& engine, const QString& sql, const QVariant& value)
{
    const std::unique_ptr<EngineStatement> statement = engine.prepare(sql);
    statement->bind(1, value);
    return statement->fetchAll();
}

} // namespace

namespace LoadSheetQuery {

qint64 findTeacher(Engine& engine, const QString& nameOrKey)
{
    bool isKey = false;
    const qint64 key = nameOrKey.trimmed().toLongLong(&isKey);
    // A number is tried as a key first and, when no teacher has it, falls through to the search by
    // name. Only the key is trimmed; the name is compared as given.
    if (isKey
        && !fetch(engine, QStringLiteral("SELECT Код FROM Преподаватель WHERE Код = ?"), key)
                .empty())
        return key;
    const std::vector<RowValues> found =
        fetch(engine, QStringLiteral("SELECT Код FROM Преподаватель WHERE ФИО = ? ORDER BY Код"),
              nameOrKey);
    if (found.empty())
        throw EReportError(QStringLiteral("Преподаватель «%1» не найден").arg(nameOrKey));
    if (found.size() > 1) {
        QStringList keys;
        for (const RowValues& row : found)
            keys << row[0].toString();
        // Name and keys go in with one arg() call, so a "%2" inside the name is not taken for a
        // placeholder.
        throw EReportError(
            QStringLiteral("Преподавателей с именем «%1» несколько (коды %2); укажите код")
                .arg(nameOrKey, keys.join(QStringLiteral(", "))));
    }
    return found.front()[0].toLongLong();
}

LoadSheet read(Engine& engine, qint64 teacherKey, const ReportPeriod& period)
{
    const std::vector<RowValues> names =
        fetch(engine, QStringLiteral("SELECT ФИО FROM Преподаватель WHERE Код = ?"), teacherKey);
    if (names.empty())
        throw EReportError(QStringLiteral("Преподаватель с кодом %1 не найден").arg(teacherKey));

    LoadSheet sheet;
    sheet.teacherKey = teacherKey;
    sheet.teacherName = names.front()[0].toString();
    sheet.period = period;

    // The casts tell the server the type of a parameter bound as NULL. The last column is a truth
    // value: 1 or 0 on both engines as they are read.
    const std::unique_ptr<EngineStatement> rows = engine.prepare(QStringLiteral(
        "SELECT Тарвело.Год, Тарвело.Семестр, Дисциплина.Дисциплина, Дисциплина.Часы,\n"
        "       Тарвело.Проведено, Дисциплина.Код IS NULL\n"
        "FROM Тарвело LEFT JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина\n"
        "WHERE Тарвело.Преподаватель = :teacher\n"
        "  AND (CAST(:year AS INTEGER) IS NULL OR Тарвело.Год = :year)\n"
        "  AND (CAST(:semester AS INTEGER) IS NULL OR Тарвело.Семестр = :semester)\n"
        "ORDER BY Тарвело.Код"));
    rows->bind(QStringLiteral(":teacher"), teacherKey);
    // A NULL year or semester makes its condition true for every row, so that filter drops out.
    // Each name occurs twice in the SQL and is bound once.
    rows->bind(QStringLiteral(":year"), optionalValue(period.year));
    rows->bind(QStringLiteral(":semester"), optionalValue(period.semester));
    for (const RowValues& values : rows->fetchAll()) {
        LoadSheetRow& row = sheet.rows.emplace_back();
        row.year = values[0];
        row.semester = values[1];
        row.discipline = values[2].toString();
        row.hours = values[3];
        row.conducted = values[4];
        // Hours 72 with nothing conducted leave 72; no hours with 10 conducted leave -10.
        row.remaining = wholeNumber(row.hours) - wholeNumber(row.conducted);
        // The row is turned into totals of its own, so that the sums grow only through the
        // overflow check in LoadTotals::add().
        LoadTotals one;
        one.rows = 1;
        one.hours = wholeNumber(row.hours);
        one.conducted = wholeNumber(row.conducted);
        // The left join keeps load rows without a matching discipline; for those this is 1.
        one.withoutDiscipline = values[5].toLongLong();
        sheet.sum.add(one);
    }
    return sheet;
}

} // namespace LoadSheetQuery
