#include "LoadSheetQuery.h"

#include "ReportError.h"
#include "Statement.h"

#include <QStringList>

namespace {

QVariant optionalValue(const std::optional<int>& value)
{
    return value ? QVariant(*value) : QVariant();
}

qint64 wholeNumber(const QVariant& value)
{
    return value.isValid() ? value.toLongLong() : 0;
}

} // namespace

namespace LoadSheetQuery {

qint64 findTeacher(sqlite3* db, const QString& nameOrKey)
{
    bool isKey = false;
    const qint64 key = nameOrKey.trimmed().toLongLong(&isKey);
    if (isKey) {
        Statement byKey(db, QStringLiteral("SELECT Код FROM Преподаватель WHERE Код = ?"));
        byKey.bind(1, key);
        if (!byKey.fetchAll().empty())
            return key;
    }
    Statement byName(db,
                     QStringLiteral("SELECT Код FROM Преподаватель WHERE ФИО = ? ORDER BY Код"));
    byName.bind(1, nameOrKey);
    const std::vector<RowValues> found = byName.fetchAll();
    if (found.empty())
        throw EReportError(QStringLiteral("Преподаватель «%1» не найден").arg(nameOrKey));
    if (found.size() > 1) {
        QStringList keys;
        for (const RowValues& row : found)
            keys << row[0].toString();
        throw EReportError(
            QStringLiteral("Преподавателей с именем «%1» несколько (коды %2); укажите код")
                .arg(nameOrKey, keys.join(QStringLiteral(", "))));
    }
    return found.front()[0].toLongLong();
}

LoadSheet read(sqlite3* db, qint64 teacherKey, const ReportPeriod& period)
{
    Statement teacher(db, QStringLiteral("SELECT ФИО FROM Преподаватель WHERE Код = ?"));
    teacher.bind(1, teacherKey);
    const std::vector<RowValues> names = teacher.fetchAll();
    if (names.empty())
        throw EReportError(QStringLiteral("Преподаватель с кодом %1 не найден").arg(teacherKey));

    LoadSheet sheet;
    sheet.teacherKey = teacherKey;
    sheet.teacherName = names.front()[0].toString();
    sheet.period = period;

    Statement rows(
        db, QStringLiteral(
                "SELECT Тарвело.Год, Тарвело.Семестр, Дисциплина.Дисциплина, Дисциплина.Часы,\n"
                "       Тарвело.Проведено, Дисциплина.Код IS NULL\n"
                "FROM Тарвело LEFT JOIN Дисциплина ON Дисциплина.Код = Тарвело.Дисциплина\n"
                "WHERE Тарвело.Преподаватель = ?1\n"
                "  AND (?2 IS NULL OR Тарвело.Год = ?2) AND (?3 IS NULL OR Тарвело.Семестр = ?3)\n"
                "ORDER BY Тарвело.Код"));
    rows.bind(1, teacherKey);
    rows.bind(2, optionalValue(period.year));
    rows.bind(3, optionalValue(period.semester));
    for (const RowValues& values : rows.fetchAll()) {
        LoadSheetRow& row = sheet.rows.emplace_back();
        row.year = values[0];
        row.semester = values[1];
        row.discipline = values[2].toString();
        row.hours = values[3];
        row.conducted = values[4];
        row.remaining = wholeNumber(row.hours) - wholeNumber(row.conducted);
        LoadTotals one;
        one.rows = 1;
        one.hours = wholeNumber(row.hours);
        one.conducted = wholeNumber(row.conducted);
        one.withoutDiscipline = values[5].toLongLong();
        sheet.sum.add(one);
    }
    return sheet;
}

} // namespace LoadSheetQuery
