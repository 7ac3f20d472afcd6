/*
 * Commits single-row changes to one teacher's load rows over a connection of its own and reads
 * back what is stored. The constructor opens either the SQLite file or the server connection, and
 * later calls go to whichever of the two pointers is set. Statements with "?" parameters are
 * written once and translated for the server. RETURNING makes each change answer with the rows it
 * touched, so a change that missed its row is noticed at once and thrown.
 */
#include "LoadRowWriter.h"

#include "DatabaseSettings.h"
#include "PostgresSqlText.h"

#include <stdexcept>

namespace {

// Appends the year first, then the semester; loadRowsValues must add its values in that order,
// since each "?" is bound by position. Year 2024 without a semester gives one extra condition and
// the values {teacher, 2024}; an empty period selects all the teacher's rows.
QString periodCondition(const LoadPeriod& period)
{
    QString condition;
    if (period.year)
        condition += QStringLiteral(" AND Тарвело.Год=?");
    if (period.semester)
        condition += QStringLiteral(" AND Тарвело.Семестр=?");
    return condition;
}

} // namespace

QString loadRowsStatement(const LoadTarget& target)
{
    // The LEFT JOIN keeps load rows whose discipline has no match; an inner join would drop them.
    return QStringLiteral("SELECT Тарвело.*, Дисциплина.Часы FROM Тарвело LEFT JOIN Дисциплина ON "
                          "Дисциплина.Код = Тарвело.Дисциплина WHERE Тарвело.Преподаватель=?")
           + periodCondition(target.period);
}

QVariantList loadRowsValues(const LoadTarget& target)
{
    QVariantList values = {target.teacher};
    if (target.period.year)
        values.append(*target.period.year);
    if (target.period.semester)
        values.append(*target.period.semester);
    return values;
}

LoadRowWriter::LoadRowWriter(const QString& folder)
{
    const DatabaseSettings settings = DatabaseSettings::read(folder);
    if (settings.usesPostgresql())
        m_server = std::make_unique<RawPostgres>(settings.postgresql());
    else
        m_file = std::make_unique<RawSqlite>(folder + QStringLiteral("/db.mdb"));
    // The other user's commits do not wait for the disk, so that a burst of them is not held to
    // the disk's pace; what a reader sees of a commit is the same.
    if (m_file)
        m_file->execute(QStringLiteral("PRAGMA synchronous=OFF"), {});
}

RawRows LoadRowWriter::change(const QString& sql, const QVariantList& values)
{
    RawRows rows;
    if (m_file)
        m_file->fetch(sql, values, &rows);
    else
        m_server->fetch(PostgresSqlText::translate(sql).text, values, &rows);
    return rows;
}

qint64 LoadRowWriter::insert(const LoadTarget& target)
{
    // A target without a year or a semester gets 2024 and 1; such a target sets no condition on
    // them, so the new row still belongs to it.
    const auto rows = change(
        QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                       "VALUES(?, ?, 1, ?, 0) RETURNING Код"),
        {target.period.year.value_or(2024), target.period.semester.value_or(1), target.teacher});
    if (rows.size() != 1)
        throw std::runtime_error("the raw insert of a load row did not return its key");
    return rows.integerOr(0, 0, -1);
}

void LoadRowWriter::setConducted(qint64 key, int conducted)
{
    const auto rows =
        change(QStringLiteral("UPDATE Тарвело SET Проведено=? WHERE Код=? RETURNING Код"),
               {conducted, key});
    if (rows.size() != 1)
        throw std::runtime_error("the raw update of a load row changed no row");
}

void LoadRowWriter::remove(qint64 key)
{
    const auto rows =
        change(QStringLiteral("DELETE FROM Тарвело WHERE Код=? RETURNING Код"), {key});
    if (rows.size() != 1)
        throw std::runtime_error("the raw delete of a load row deleted no row");
}

std::vector<std::pair<qint64, qint64>> LoadRowWriter::storedRows(const LoadTarget& target)
{
    // Ordered by key because the comparison with the window's rows goes place by place.
    const QString sql = QStringLiteral("SELECT Код, Проведено FROM Тарвело WHERE Преподаватель=?")
                        + periodCondition(target.period) + QStringLiteral(" ORDER BY Код");
    RawRows rows;
    if (m_file)
        m_file->fetch(sql, loadRowsValues(target), &rows);
    else
        m_server->fetch(PostgresSqlText::translate(sql).text, loadRowsValues(target), &rows);
    std::vector<std::pair<qint64, qint64>> stored;
    for (size_t row = 0; row < rows.size(); ++row)
        stored.emplace_back(rows.integerOr(row, 0, -1), rows.integerOr(row, 1, -1));
    return stored;
}

std::optional<qint64> LoadRowWriter::serverBackendPid()
{
    if (!m_server)
        return std::nullopt;
    RawRows rows;
    m_server->fetch(QStringLiteral("SELECT pg_backend_pid()"), {}, &rows);
    return rows.integerOr(0, 0, -1);
}
