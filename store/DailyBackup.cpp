#include "DailyBackup.h"

#include "EngineMessages.h"
#include "SqliteEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    if (!database.suffix().isEmpty())
        name += QLatin1Char('.') + database.suffix();
    return folder() + QLatin1Char('/') + name;
}

QStringList DailyBackup::existing() const
{
    const QFileInfo database(m_databasePath);
    QString pattern = QRegularExpression::escape(database.completeBaseName())
                      + QStringLiteral("-\\d{4}-\\d{2}-\\d{2}");
    if (!database.suffix().isEmpty())
        pattern += QRegularExpression::escape(QLatin1Char('.') + database.suffix());
    const QRegularExpression ours(QRegularExpression::anchoredPattern(pattern));

    QStringList names = QDir(folder()).entryList(QDir::Files, QDir::Name);
    names.removeIf([&](const QString& name) { return !ours.match(name).hasMatch(); });
    // ISO dates sort as text in the order of days.
    QStringList paths;
    for (const QString& name : names)
        paths << folder() + QLatin1Char('/') + name;
    return paths;
}

bool DailyBackup::makeIfDue(const QDate& day)
{
    const QString target = fileFor(day);
    if (QFileInfo::exists(target))
        return false;
    if (!QDir().mkpath(folder()))
        throw EngineMessages::ownError(
            QStringLiteral("Не удалось создать папку резервных копий «%1»").arg(folder()));
    SqliteEngine::copyFile(m_databasePath, target);
    removeBeyondKeep();
    return true;
}

void DailyBackup::removeBeyondKeep() const
{
    const QStringList copies = existing();
    for (qsizetype i = 0; i + m_keep < copies.size(); ++i)
        QFile::remove(copies[i]);
}
