/*
 * Turns the argument list into a ReportOptions or throws UsageError with a message for the user.
 * Parser walks the list once with a shared position: parse() takes an argument, and an option with
 * a value has value() or number() move the position past that value too. Rules about a single
 * option are tested as it is read, those about several together in check() once the list is used
 * up. A Parser serves one parse, as neither its position nor its results are reset. The usage text
 * is written by hand and has to be kept in step with the options parsed here.
 */
#include "ReportOptions.h"

namespace {

class Parser {
public:
    explicit Parser(const QStringList& arguments) : m_arguments(arguments) {}

    ReportOptions parse()
    {
        bool databaseGiven = false;
        while (m_next < m_arguments.size()) {
            // The position now stands on the argument after the option, which is where value()
            // looks.
            const QString argument = m_arguments[m_next++];
            if (argument == QLatin1String("--totals"))
                setAction(ReportOptions::Action::Totals);
            else if (argument == QLatin1String("--teacher")) {
                setAction(ReportOptions::Action::Teacher);
                m_options.teacher = value(argument);
            } else if (argument == QLatin1String("--check")) {
                setAction(ReportOptions::Action::Check);
                m_options.databasePath = value(argument);
                // The path counts as the database argument, so in "--check a.mdb b.mdb" the second
                // name is refused as extra.
                databaseGiven = true;
            } else if (argument == QLatin1String("--year"))
                m_options.period.year = number(argument, 1, 9999);
            else if (argument == QLatin1String("--semester"))
                m_options.period.semester = number(argument, 1, 2);
            else if (argument == QLatin1String("--csv"))
                m_options.csvPath = value(argument);
            else if (argument == QLatin1String("--pdf"))
                m_options.pdfPath = value(argument);
            else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
                setAction(ReportOptions::Action::Help);
            else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
                throw UsageError(QStringLiteral("неизвестный параметр %1").arg(argument));
            else if (databaseGiven)
                throw UsageError(QStringLiteral("лишний аргумент %1").arg(argument));
            else {
                // A lone "-" lands here as well, since the test for unknown options wants more
                // than one character. The flag is needed because databasePath starts with a
                // default and cannot show whether a name was given.
                m_options.databasePath = argument;
                databaseGiven = true;
            }
        }
        // Checked only after the loop, so options may come in any order: "--csv a.csv --totals" is
        // as good as "--totals --csv a.csv".
        check();
        return m_options;
    }

private:
    void setAction(ReportOptions::Action action)
    {
        // The action starts as Help, so its value cannot tell whether one was chosen; the flag
        // can. Repeating the same action fails too, as does --help beside another.
        if (m_actionGiven)
            throw UsageError(QStringLiteral("укажите только одно из --totals, --teacher, --check"));
        m_actionGiven = true;
        m_options.action = action;
    }

    QString value(const QString& option)
    {
        // An empty argument is refused like a missing one. check() relies on this: an empty
        // csvPath or pdfPath there means that the option was not given.
        if (m_next >= m_arguments.size() || m_arguments[m_next].isEmpty())
            throw UsageError(QStringLiteral("после %1 нужно значение").arg(option));
        return m_arguments[m_next++];
    }

    int number(const QString& option, int lowest, int highest)
    {
        const QString text = value(option);
        bool ok = false;
        // toInt() reports failure for text that is no number and for one too large for an int, so
        // both end in the message below. "--semester 3" converts but is above 2 and fails the same
        // way. The user's text is put into the message last, so that a "%1" in it is not filled by
        // a later arg().
        const int result = text.toInt(&ok);
        if (!ok || result < lowest || result > highest)
            throw UsageError(QStringLiteral("%1: ожидается число от %2 до %3, получено «%4»")
                                 .arg(option)
                                 .arg(lowest)
                                 .arg(highest)
                                 .arg(text));
        return result;
    }

    void check() const
    {
        using Action = ReportOptions::Action;
        if (!m_actionGiven)
            throw UsageError(QStringLiteral("укажите --totals, --teacher или --check"));
        const bool report =
            m_options.action == Action::Totals || m_options.action == Action::Teacher;
        // A report needs at least one file to go to; with both given, both paths are kept. Help is
        // not held to this.
        if (report && m_options.csvPath.isEmpty() && m_options.pdfPath.isEmpty())
            throw UsageError(QStringLiteral("укажите файл отчёта: --csv FILE или --pdf FILE"));
        // The teacher needs no test here, as --teacher is an action of its own and setAction() has
        // already refused it beside --check.
        const bool extras = m_options.period.year || m_options.period.semester
                            || !m_options.csvPath.isEmpty() || !m_options.pdfPath.isEmpty();
        if (m_options.action == Action::Check && extras)
            throw UsageError(QStringLiteral("--check не принимает других параметров"));
    }

    // Only a reference: the list must outlive the parser. parseReportOptions() keeps to this by
    // using a temporary parser within one expression.
    const QStringList& m_arguments;
    qsizetype m_next = 0;
    bool m_actionGiven = false;
    ReportOptions m_options;
};

} // namespace

ReportOptions parseReportOptions(const QStringList& arguments)
{
    return Parser(arguments).parse();
}

QString reportUsage()
{
    return QStringLiteral(
        "Использование:\n"
        "  tarvelo-report --totals [--year Y] [--semester S] [--csv FILE] [--pdf FILE] [DB]\n"
        "  tarvelo-report --teacher ФИО-ИЛИ-КОД [--year Y] [--semester S] [--csv FILE] [--pdf "
        "FILE] [DB]\n"
        "  tarvelo-report --check DB\n"
        "\n"
        "  --totals      сводка нагрузки: по строке на преподавателя и итог кафедры\n"
        "  --teacher     лист нагрузки одного преподавателя (полное ФИО или код)\n"
        "  --year Y      только год Y (без него: все годы)\n"
        "  --semester S  только семестр 1 или 2 (без него: оба)\n"
        "  --csv FILE    таблица CSV (UTF-8 с BOM, разделитель «;»)\n"
        "  --pdf FILE    документ PDF, страницы A4\n"
        "  --check DB    проверить, что файл — исправная база данных программы\n"
        "  DB            файл базы данных; без него db.mdb в текущей папке\n"
        "\n"
        "Код выхода: 0 — готово, 1 — ошибка данных или файла, 2 — неверная командная строка.\n");
}
