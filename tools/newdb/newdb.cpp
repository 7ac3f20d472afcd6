// newdb FILE [--demo]: makes a new, empty database file for the program from its schema, with
// demo rows on request. An existing file is never overwritten.

#include "Exception.h"
#include "NewDatabase.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void printError(const QString& text)
{
    std::fprintf(stderr, "newdb: %s\n", text.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool demo = arguments.removeAll(QStringLiteral("--demo")) > 0;
    if (arguments.size() != 1 || arguments.front().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "Использование: newdb ФАЙЛ [--demo]\n"
                             "Создаёт новый файл базы данных (например, db.mdb); --demo добавляет примерные данные.\n");
        return 2;
    }
    try {
        NewDatabase::create(arguments.front(), demo ? std::optional<DemoSize>(DemoSize{}) : std::nullopt);
    } catch (const Exception& error) {
        printError(error.message());
        return 1;
    }
    return 0;
}
