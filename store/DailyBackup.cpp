/*
 * Makes at most one copy of the database per day and then thins out the older ones. The file names
 * are the only record: fileFor() writes the day into the name and copies() reads it back, so the
 * two must agree on the pattern. Rotation relies on copies() returning the oldest first.
 */
#include "DailyBackup.h"

#include "EngineMessages.h"
#include "SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

// Made absolute at once, so a later change of the working directory does not move the backup
// folder.
DailyBackup::DailyBackup(const QString& databasePath, int keep)
    : m_databasePath(QFileInfo(databasePath).absoluteFilePath()), m_keep(keep)
{}

QString DailyBackup::folder() const
{
    return QFileInfo(m_databasePath).absolutePath() + QStringLiteral("/backups");
}

QString DailyBackup::fileFor(const QDate& day) const
{
    const QFileInfo database(m_databasePath);
    QString name = database.completeBaseName() + QLatin1Char('-') + day.toString(Qt::ISODate);
    // A database without a suffix gets no trailing dot: "db" gives "db-2026-12-15".
    if (!database.suffix().isEmpty())
        name += QLatin1Char('.') + database.suffix();
    return folder() + QLatin1Char('/') + name;
}

QList<DailyBackup::Copy> DailyBackup::copies() const
{
    const QFileInfo database(m_databasePath);
    // Escaped because a file name may hold characters special to a pattern, such as the dot in
    // "a.b.mdb".
    QString pattern = QRegularExpression::escape(database.completeBaseName())
                      + QStringLiteral("-([0-9]{4}-[0-9]{2}-[0-9]{2})");
    if (!database.suffix().isEmpty())
        pattern += QRegularExpression::escape(QLatin1Char('.') + database.suffix());
    const QRegularExpression ours(QRegularExpression::anchoredPattern(pattern));

    // ISO dates sort as text in the order of days.
    QList<Copy> found;
    for (const QString& name : QDir(folder()).entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        // "db-2026-02-30.mdb" has the pattern but names no day: not a copy of ours.
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            found.append({day, folder() + QLatin1Char('/') + name});
    }
    return found;
}

QStringList DailyBackup::existing() const
{
    QStringList paths;
    for (const Copy& copy : copies())
        paths << copy.path;
    return paths;
}

bool DailyBackup::makeIfDue(const QDate& day, CopyProgress* progress)
{
    const QString target = fileFor(day);
    // An existing copy also ends the call before the rotation, so old copies are removed only on a
    // day's first successful run.
    if (QFileInfo::exists(target))
        return false;
    if (!QDir().mkpath(folder()))
        throw EngineMessages::ownError(
            QStringLiteral("Не удалось создать папку резервных копий «%1»").arg(folder()));
    // Comes before the removal: if it throws, no older copy has been lost.
    SqliteEngine::copyFile(m_databasePath, target, progress);
    removeBeyondKeep(day);
    return true;
}

void DailyBackup::removeBeyondKeep(const QDate& today) const
{
    // Today's copy takes one place of `keep`; the earlier ones share the rest.
    QStringList earlier;
    for (const Copy& copy : copies())
        if (copy.day < today)
            earlier << copy.path;
    // With keep 30 there is room for 29 earlier copies, so of 31 the loop removes the first two. A
    // keep of 1 or less gives room 0: every earlier copy goes and today's stays.
    const qsizetype room = std::max(m_keep - 1, 0);
    for (qsizetype i = 0; i + room < earlier.size(); ++i)
        QFile::remove(earlier[i]);
}
