// newdb FILE [--demo]: makes a new, empty database file for the program from its schema, with
// demo rows on request. An existing file is never overwritten.
// newdb --postgresql CONNINFO [--demo | --from FILE]: makes the program's tables in an empty
// PostgreSQL database, empty, with demo rows, or with every row of an existing database file.

#include "Exception.h"
#include "NewDatabase.h"
#include "PostgresDatabase.h"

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
        "Создаёт новый файл базы данных (например, db.mdb) или таблицы программы в пустой базе "
        "PostgreSQL; --demo добавляет примерные данные, --from переносит все строки файла ФАЙЛ.\n");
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool demo = arguments.removeAll(QStringLiteral("--demo")) > 0;
    bool ok = true;
    QString conninfo;
    QString fromFile;
    const bool server = takeOption(arguments, QStringLiteral("--postgresql"), conninfo, ok);
    const bool from = takeOption(arguments, QStringLiteral("--from"), fromFile, ok);
    if (!ok || (from && (!server || demo)))
        return usage();
    if (server && !arguments.isEmpty())
        return usage();
    if (!server && (arguments.size() != 1 || arguments.front().startsWith(QLatin1Char('-'))))
        return usage();
    try {
        const std::optional<DemoSize> demoSize =
            demo ? std::optional<DemoSize>(DemoSize{}) : std::nullopt;
        if (server) {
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
