/*
 * Carries out one parsed report command and returns its exit code. A report goes from the database
 * through a query to a ReportTable, which is then written as CSV, PDF or both; a check lists the
 * problems of a database instead. Results go to `out` and problems to `err`, and an Exception
 * thrown on the way ends here as a message and code 1.
 */
#include "ReportCommand.h"

#include "CsvWriter.h"
#include "DatabaseCheck.h"
#include "Exception.h"
#include "LoadSheetQuery.h"
#include "ReportDocument.h"
#include "ReportSettings.h"
#include "SqliteEngine.h"
#include "TotalsQuery.h"

#include <QDir>
#include <QFileInfo>

namespace {

ReportTable makeTable(const ReportOptions& options)
{
    // The file is only read: a report never changes it.
    const std::unique_ptr<SqliteEngine> database =
        SqliteEngine::openReadOnly(QFileInfo(options.databasePath).absoluteFilePath());
    if (options.action == ReportOptions::Action::Totals)
        return totalsTable(TotalsQuery::read(*database, options.period));
    // The query takes the teacher's key, so the text from the options is resolved to one first.
    const qint64 teacher = LoadSheetQuery::findTeacher(*database, options.teacher);
    return loadSheetTable(LoadSheetQuery::read(*database, teacher, options.period));
}

int writeReport(const ReportOptions& options, QTextStream& out)
{
    const ReportTable table = makeTable(options);
    if (!options.csvPath.isEmpty()) {
        CsvWriter::write(table, options.csvPath);
        // The path is printed only once its file is written. If the PDF then fails, the CSV stays
        // and has been named, though the exit code is 1.
        out << options.csvPath << '\n';
    }
    if (!options.pdfPath.isEmpty()) {
        // The department's name, as the program prints it, from the working folder's tarvelo.conf.
        const ReportLetterhead letterhead = {ReportSettings::department(QDir::currentPath()),
                                             QDate::currentDate()};
        ReportDocument::writePdf(table, letterhead, options.pdfPath);
        out << options.pdfPath << '\n';
    }
    return 0;
}

// Returns 0 without problems and 1 with at least one, so a script can tell them apart by the code
// alone.
int check(const ReportOptions& options, QTextStream& out, QTextStream& err)
{
    const QStringList problems = DatabaseCheck::problems(options.databasePath);
    if (problems.isEmpty()) {
        out << options.databasePath << QStringLiteral(": исправная база данных программы\n");
        return 0;
    }
    for (const QString& problem : problems)
        err << options.databasePath << QStringLiteral(": ") << problem << '\n';
    return 1;
}

} // namespace

int runReportCommand(const ReportOptions& options, QTextStream& out, QTextStream& err)
{
    try {
        switch (options.action) {
        case ReportOptions::Action::Help:
            out << reportUsage();
            return 0;
        case ReportOptions::Action::Check:
            return check(options, out, err);
        case ReportOptions::Action::Totals:
        case ReportOptions::Action::Teacher:
            return writeReport(options, out);
        }
    } catch (const Exception& error) {
        err << QStringLiteral("tarvelo-report: ") << error.message() << '\n';
    }
    // Reached after a caught Exception; the cases above return by themselves.
    return 1;
}
