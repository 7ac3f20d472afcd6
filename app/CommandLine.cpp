/*
 * Turns the raw arguments into a start mode and supplies the texts for the modes that only print.
 * argumentsOf makes the list that startModeOf judges; nothing here needs an application object, so
 * both can run first in main.
 */
#include "CommandLine.h"

StartMode startModeOf(const QStringList& arguments)
{
    // The first printing argument in the list wins, and each of them beats "--user-data" wherever
    // it stands: "--user-data --help" gives PrintHelp, "--help --version" gives PrintHelp too.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--version"))
            return StartMode::PrintVersion;
        if (argument == QLatin1String("--help"))
            return StartMode::PrintHelp;
        if (argument == QLatin1String("--check-config"))
            return StartMode::CheckConfig;
    }
    return arguments.contains(QLatin1String("--user-data")) ? StartMode::InUserDataFolder
                                                            : StartMode::InWorkingFolder;
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    // Counting from 1 skips the program's name; with argc 0 or 1 the list stays empty, which means
    // a start in the working folder.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString versionText()
{
    // TARVELO_VERSION has to be a string literal, because the compiler joins it with its
    // neighbours.
    return QStringLiteral("Tarvelo " TARVELO_VERSION "\n");
}

QString helpText()
{
    return QStringLiteral(
        "Использование: tarvelo [--user-data | --check-config | --version | --help]\n"
        "Учёт учебной нагрузки преподавателей кафедры.\n"
        "\n"
        "Без параметров программа работает с файлом базы данных db.mdb в текущей папке.\n"
        "\n"
        "  --user-data  работать в папке данных пользователя ($XDG_DATA_HOME/tarvelo,\n"
        "               по умолчанию ~/.local/share/tarvelo); если там ещё нет db.mdb,\n"
        "               предложить создать пустую базу данных (так запускает меню)\n"
        "  --check-config\n"
        "               проверить файл настроек tarvelo.conf в текущей папке: сказать, с какой\n"
        "               базой данных будет работать программа, и назвать записи, которых она\n"
        "               не знает (тогда код выхода 1)\n"
        "  --version    показать версию и выйти\n"
        "  --help       показать эту справку и выйти\n"
        "\n"
        "Новую базу данных в другой папке создаёт tarvelo-newdb.\n");
}
