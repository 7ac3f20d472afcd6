/*
 * Sorts the entries of the settings file into known and stray and words the answers for the user.
 * strayEntries splits each key and lets describe() judge it against knownKeys(); warning() joins
 * the resulting lines and adds the database in use. showAtStart puts that text in a box, while
 * verdict() wraps it with a success flag for the command line. The file is read anew at each of
 * these steps, so no state is kept between calls.
 */
#include "SettingsReview.h"

#include "DatabaseSettings.h"
#include "Dialogs.h"
#include "ErrorDisplay.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace SettingsReview {

namespace {

struct KnownKey {
    QString section;
    QString name;
};

// Every key that the program reads from tarvelo.conf.
const QList<KnownKey>& knownKeys()
{
    // A key that the program starts to read has to be added here as well, or its entry is reported
    // as stray and the check of the settings fails.
    static const QList<KnownKey> keys = {
        {DatabaseSettings::section(), DatabaseSettings::postgresqlKey()},
        {QStringLiteral("report"), QStringLiteral("department")},
    };
    return keys;
}

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// `section` and `name` as QSettings gives them back: the part of the path before the first
// slash, and the rest; a key outside every section has no section.
QString describe(const QString& section, const QString& name)
{
    // Returns an empty string for a known entry, else the most helpful line. "postgresql" outside
    // every section is pointed to [database]; "Database/PostgreSQL" differs only in letter case
    // and gets the right spelling; "report/x" falls through to the loop below, which finds the
    // section known and blames the key alone.
    for (const KnownKey& known : knownKeys()) {
        if (section == known.section && name == known.name)
            return QString();
        if (section.isEmpty() && sameIgnoringCase(name, known.name))
            return QStringLiteral("%1 — стоит вне раздела, его место в разделе [%2]")
                .arg(name, known.section);
        if (sameIgnoringCase(section, known.section) && sameIgnoringCase(name, known.name))
            return QStringLiteral("[%1] %2 — пишется [%3] %4: большие и малые буквы различаются")
                .arg(section, name, known.section, known.name);
    }
    // Must come before the section texts, which would otherwise print an empty pair of brackets.
    if (section.isEmpty())
        return QStringLiteral("%1 — стоит вне раздела, такого ключа программа не знает").arg(name);
    for (const KnownKey& known : knownKeys())
        if (sameIgnoringCase(section, known.section))
            return QStringLiteral("[%1] %2 — такого ключа программа не знает").arg(section, name);
    return QStringLiteral("[%1] %2 — такого раздела программа не знает").arg(section, name);
}

QString settingsPath(const QString& folder)
{
    return QDir(folder).absoluteFilePath(DatabaseSettings::fileName());
}

// The last line of every answer: which database the program works on with this file.
QString openedDatabase(const QString& folder)
{
    // The exception becomes part of the text, so that a refused connection string, for instance
    // one with a password, does not suppress the list of stray entries that this line follows.
    try {
        const DatabaseSettings settings = DatabaseSettings::read(folder);
        if (settings.usesPostgresql())
            return QStringLiteral("Программа работает с базой данных PostgreSQL «%1».")
                .arg(settings.postgresql());
        return QStringLiteral("Программа работает с файлом базы данных «%1».")
            .arg(QDir(folder).absoluteFilePath(QStringLiteral("db.mdb")));
    } catch (const Exception& error) {
        return ErrorDisplay::withPeriod(QStringLiteral("Программа не откроет базу данных: ")
                                        + error.message());
    }
}

} // namespace

QStringList strayEntries(const QString& folder)
{
    const QString path = settingsPath(folder);
    if (!QFileInfo::exists(path))
        return {};
    QStringList lines;
    for (const QString& key : SettingsFile::read(path).keys()) {
        // Only the first slash divides: "a/b/c" gives section "a" and name "b/c". Without a slash
        // the result is -1 and the whole key is the name.
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QString line =
            slash < 0 ? describe(QString(), key) : describe(key.left(slash), key.mid(slash + 1));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QString warning(const QString& folder)
{
    // An empty result means "nothing to report" to both callers, so the database is named only
    // when there is a stray entry.
    const QStringList stray = strayEntries(folder);
    if (stray.isEmpty())
        return QString();
    return QStringLiteral("В файле настроек «%1» есть записи, которые программа не читает:\n")
               .arg(settingsPath(folder))
           + stray.join(QLatin1Char('\n')) + QLatin1Char('\n') + openedDatabase(folder);
}

void showAtStart(const QString& folder, const QString& caption)
{
    QString text;
    try {
        // Only the reading stands inside the try; an exception from showing the box is not
        // swallowed.
        text = warning(folder);
    } catch (const Exception&) {
        return; // a file that cannot be read is the connection's to report
    }
    if (!text.isEmpty())
        Dialogs::current().error(caption, text);
}

Verdict verdict(const QString& folder)
{
    const QString path = settingsPath(folder);
    if (!QFileInfo::exists(path))
        return {true,
                QStringLiteral("Файла настроек «%1» нет. ").arg(path) + openedDatabase(folder)};
    try {
        if (const QString text = warning(folder); !text.isEmpty())
            return {false, text};
        // Read for its exceptions alone: the search for stray entries looks at keys, not values,
        // so a password under the correct key comes to light only here and makes the verdict not
        // fine.
        DatabaseSettings::read(folder);
    } catch (const Exception& error) {
        return {false, ErrorDisplay::withPeriod(error.message())};
    }
    return {true,
            QStringLiteral("Файл настроек «%1» в порядке. ").arg(path) + openedDatabase(folder)};
}

} // namespace SettingsReview
