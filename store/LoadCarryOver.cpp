#include "LoadCarryOver.h"

#include "Engine.h"

#include <limits>

namespace LoadCarryOver {

namespace {

// A row counts as already there when the next year has one with the same teacher, discipline
// and semester, empty ones equal to empty ones. The cast tells the server the parameter's type.
const char* const kCopyRows =
    "INSERT INTO Тарвело (Год, Семестр, Дисциплина, Преподаватель)\n"
    "SELECT CAST(:target AS INTEGER), s.Семестр, s.Дисциплина, s.Преподаватель\n"
    "FROM Тарвело AS s\n"
    "WHERE s.Год = :source AND NOT EXISTS (\n"
    "    SELECT 1 FROM Тарвело AS t\n"
    "    WHERE t.Год = :target\n"
    "      AND t.Семестр IS NOT DISTINCT FROM s.Семестр\n"
    "      AND t.Дисциплина IS NOT DISTINCT FROM s.Дисциплина\n"
    "      AND t.Преподаватель IS NOT DISTINCT FROM s.Преподаватель)\n"
    "ORDER BY s.Код";

const char* const kCountRows = "SELECT count(*) FROM Тарвело WHERE Год = :source";

qint64 sourceRows(Engine& engine, int fromYear)
{
    const std::unique_ptr<EngineStatement> count = engine.prepare(QString::fromUtf8(kCountRows));
    count->bind(QStringLiteral(":source"), fromYear);
    return count->fetchAll().front().front().toLongLong();
}

} // namespace

bool acceptsYear(int fromYear)
{
    return fromYear < std::numeric_limits<int>::max();
}

CarryOverCount run(Engine& engine, int fromYear)
{
    engine.begin();
    try {
        CarryOverCount count;
        const qint64 rows = sourceRows(engine, fromYear);
        const std::unique_ptr<EngineStatement> copy = engine.prepare(QString::fromUtf8(kCopyRows));
        copy->bind(QStringLiteral(":source"), fromYear);
        copy->bind(QStringLiteral(":target"), fromYear + 1);
        count.copied = copy->execute();
        count.skipped = rows - count.copied;
        engine.commit();
        return count;
    } catch (...) {
        engine.rollBack();
        throw;
    }
}

} // namespace LoadCarryOver
