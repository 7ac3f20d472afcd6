/*
 * Fills the tables of disciplines, teachers and load through a raw connection, one INSERT per
 * helper call. The keys returned for new disciplines and teachers go into the load rows that
 * follow, so those two tables must be filled first. The teachers' keys also stay in the public
 * fields, by which a test finds each case. Keys follow the order of insertion, so a row added in
 * the middle shifts the later ones.
 */
#include "AwkwardLoad.h"

namespace {

qint64 teacher(const RawDatabase& db, const QString& name)
{
    return db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"), {name});
}

qint64 discipline(const RawDatabase& db, const QString& name, const QVariant& hours)
{
    return db.insert(QStringLiteral("INSERT INTO Дисциплина(Дисциплина, Часы) VALUES(?, ?)"),
                     {name, hours});
}

// The QVariant arguments may be empty, which stores NULL; the teacher is a plain number and so
// cannot be left out here.
void load(const RawDatabase& db, qint64 teacher, const QVariant& discipline, const QVariant& year,
          const QVariant& semester, const QVariant& conducted)
{
    db.insert(
        QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                       "VALUES(?, ?, ?, ?, ?)"),
        {year, semester, discipline, teacher, conducted});
}

} // namespace

AwkwardLoad::AwkwardLoad(const RawDatabase& db, EngineKind kind)
{
    const qint64 analysis = discipline(db, QStringLiteral("Математический анализ"), 144);
    const qint64 physics = discipline(db, QStringLiteral("Физика"), 72);
    const qint64 noHours = discipline(db, QStringLiteral("Факультатив"), QVariant());
    const qint64 giant = discipline(db, QStringLiteral("Бесконечный курс"), 2000000000LL);
    const qint64 dangling = 999;

    // Inserted out of name order, so the order must come from the query.
    petrova = teacher(db, QStringLiteral("Петрова Анна"));
    ivanov = teacher(db, QStringLiteral("Иванов Пётр"));
    quoted = teacher(db, QStringLiteral("Сидоров; \"младший\""));
    idle = teacher(db, QStringLiteral("Без нагрузки"));
    huge = teacher(db, QStringLiteral("Яковлев Марк"));
    twinA = teacher(db, QStringLiteral("Кузнецов Иван"));
    twinB = teacher(db, QStringLiteral("Кузнецов Иван"));

    load(db, ivanov, analysis, 2024, 1, 100);
    load(db, ivanov, physics, 2024, 2, QVariant());
    load(db, ivanov, QVariant(), 2025, 1, 10);
    // In this role PostgreSQL skips the triggers that check foreign keys. It lasts for the
    // session, so it is reset right after the one row, and later rows are checked again.
    if (kind == EngineKind::Postgresql)
        db.exec(QStringLiteral("SET session_replication_role = replica"));
    load(db, ivanov, dangling, 2025, 2, 5);
    if (kind == EngineKind::Postgresql)
        db.exec(QStringLiteral("RESET session_replication_role"));
    load(db, ivanov, noHours, 2025, 1, 3);
    load(db, ivanov, physics, 2025, QVariant(), 7);
    // 90 hours conducted of 72 planned leave -18.
    load(db, petrova, physics, 2025, 1, 90);
    load(db, petrova, analysis, 2024, 2, 20);
    load(db, quoted, analysis, 2025, 2, 0);
    // Three rows of 2,000,000,000 planned hours sum to 6,000,000,000, above the 32-bit limit of
    // 2,147,483,647.
    load(db, huge, giant, 2025, 1, 1);
    load(db, huge, giant, 2025, 1, 2);
    load(db, huge, giant, 2025, 2, 3);
    load(db, twinA, physics, 2024, 1, 1);
    load(db, twinB, analysis, 2025, 1, 2);
    // A row of no teacher belongs to nobody's total.
    db.insert(QStringLiteral(
                  "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Проведено) VALUES(2025, 1, ?, 4)"),
              {physics});
}
