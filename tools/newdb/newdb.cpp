// newdb FILE [--demo]: makes a new, empty database file for the program from its schema, with
// demo rows on request. An existing file is never overwritten.
// newdb --postgresql CONNINFO [--demo | --from FILE]: makes the program's tables in an empty
// PostgreSQL database, empty, with demo rows, or with every row of an existing database file.
// newdb --postgresql CONNINFO --upgrade: brings a server database made by an earlier version up
// to date (the triggers that let every copy of the program see others' changes at once).
// newdb --carry-over YEAR FILE | --carry-over YEAR --postgresql CONNINFO: copies the load rows of
// YEAR into the next year in an existing database and says how many it copied and skipped.

#include "BusyWait.h"
#include "Exception.h"
#include "LoadCarryOver.h"
#include "NewDatabase.h"
#include "PostgresDatabase.h"
#include "PostgresEngine.h"
#include "SqliteEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

void printError(const QString& text)
{
    std::fprintf(stderr, "newdb: %s\n", text.toUtf8().constData());
}

// Tells the administrator what arrived on the server: which file went into which database, and
// how many rows of each table.
void printCopied(const QString& fromFile, const PostgresDatabase::Filled& filled)
{
    QString text = QStringLiteral("Из файла «%1» в базу данных «%2» перенесены строки:\n")
                       .arg(QFileInfo(fromFile).absoluteFilePath(), filled.database);
    for (const auto& [table, rows] : filled.rowsPerTable)
        text += QStringLiteral("  %1: %2\n").arg(table).arg(rows);
    std::fputs(text.toUtf8().constData(), stdout);
}

int usage()
{
    std::fprintf(
        stderr,
        "Использование: newdb ФАЙЛ [--demo]\n"
        "       newdb --postgresql СТРОКА_ПОДКЛЮЧЕНИЯ [--demo | --from ФАЙЛ]\n"
        "       newdb --postgresql СТРОКА_ПОДКЛЮЧЕНИЯ --upgrade\n"
        "       newdb --carry-over ГОД ФАЙЛ | --carry-over ГОД --postgresql СТРОКА_ПОДКЛЮЧЕНИЯ\n"
        "Создаёт новый файл базы данных (например, db.mdb) или таблицы программы в пустой базе "
        "PostgreSQL; --demo добавляет примерные данные, --from переносит все строки файла ФАЙЛ.\n"
        "--upgrade дополняет базу на сервере, созданную прежней версией, тем, чего ей не "
        "хватает.\n"
        "--carry-over копирует нагрузку года ГОД в следующий год существующей базы (без "
        "проведённых часов), пропуская строки, которые там уже есть.\n");
    return 2;
}

// Takes "--name VALUE" out of `arguments`; a missing value makes `value` empty and `ok` false.
bool takeOption(QStringList& arguments, const QString& name, QString& value, bool& ok)
{
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return false;
    if (at + 1 >= arguments.size() || arguments.at(at + 1).startsWith(QLatin1String("--")))
        ok = false;
    else
        value = arguments.takeAt(at + 1);
    arguments.removeAt(at);
    return true;
}

// The load of a year copied into the next, in the server database that `target` names or in the
// database file `target`; what was done goes to stdout.
int carryOver(const QString& yearText, bool server, const QString& target)
{
    bool isNumber = false;
    const int fromYear = yearText.toInt(&isNumber);
    if (!isNumber || !LoadCarryOver::acceptsYear(fromYear))
        return usage();
    BusyWait busyWait;
    const std::unique_ptr<Engine> engine =
        server ? std::unique_ptr<Engine>(std::make_unique<PostgresEngine>(target))
               : std::unique_ptr<Engine>(
                   std::make_unique<SqliteEngine>(QFileInfo(target).absoluteFilePath(), busyWait));
    const CarryOverCount count = LoadCarryOver::run(*engine, fromYear);
    std::printf("%s\n", qUtf8Printable(QStringLiteral("Нагрузка %1 года перенесена в %2 год: "
                                                      "скопировано строк %3, пропущено %4 (уже "
                                                      "есть)")
                                           .arg(fromYear)
                                           .arg(fromYear + 1)
                                           .arg(count.copied)
                                           .arg(count.skipped)));
    return 0;
}

// Tells the administrator what the upgrade of a server database added.
void printUpgraded(const PostgresDatabase::Upgraded& upgraded)
{
    const QString text =
        upgraded.tablesNowAnnouncing.isEmpty()
            ? QStringLiteral("База данных «%1» уже обновлена, ничего не добавлено\n")
                  .arg(upgraded.database)
            : QStringLiteral("База данных «%1» обновлена: изменения таблиц %2 копии программы "
                             "теперь видят сразу\n")
                  .arg(upgraded.database, upgraded.tablesNowAnnouncing.join(QStringLiteral(", ")));
    std::fputs(text.toUtf8().constData(), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool demo = arguments.removeAll(QStringLiteral("--demo")) > 0;
    const bool upgrade = arguments.removeAll(QStringLiteral("--upgrade")) > 0;
    bool ok = true;
    QString conninfo;
    QString fromFile;
    const bool server = takeOption(arguments, QStringLiteral("--postgresql"), conninfo, ok);
    const bool from = takeOption(arguments, QStringLiteral("--from"), fromFile, ok);
    QString carryOverYear;
    const bool carry = takeOption(arguments, QStringLiteral("--carry-over"), carryOverYear, ok);
    if (ok && carry) {
        if (demo || from || upgrade || (server ? !arguments.isEmpty() : arguments.size() != 1))
            return usage();
        try {
            return carryOver(carryOverYear, server, server ? conninfo : arguments.front());
        } catch (const Exception& error) {
            printError(error.message());
            return 1;
        }
    }
    if (!ok || (from && (!server || demo)) || (upgrade && (!server || demo || from)))
        return usage();
    if (server && !arguments.isEmpty())
        return usage();
    if (!server && (arguments.size() != 1 || arguments.front().startsWith(QLatin1Char('-'))))
        return usage();
    try {
        const std::optional<DemoSize> demoSize =
            demo ? std::optional<DemoSize>(DemoSize{}) : std::nullopt;
        if (upgrade) {
            printUpgraded(PostgresDatabase::upgrade(conninfo));
        } else if (server) {
            const PostgresDatabase::Filled filled =
                PostgresDatabase::create(conninfo, demoSize, fromFile);
            if (from)
                printCopied(fromFile, filled);
        } else {
            NewDatabase::create(arguments.front(), demoSize);
        }
    } catch (const Exception& error) {
        printError(error.message());
        return 1;
    }
    return 0;
}
