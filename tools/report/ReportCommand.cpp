#include "ReportCommand.h"

#include "CsvWriter.h"
#include "DatabaseCheck.h"
#include "Exception.h"
#include "LoadSheetQuery.h"
#include "ReadOnlyDatabase.h"
#include "ReportDocument.h"
#include "TotalsQuery.h"

namespace {

ReportTable makeTable(const ReportOptions& options)
{
    const ReadOnlyDatabase database(options.databasePath);
    if (options.action == ReportOptions::Action::Totals)
        return totalsTable(TotalsQuery::read(database.handle(), options.period));
    const qint64 teacher = LoadSheetQuery::findTeacher(database.handle(), options.teacher);
    return loadSheetTable(LoadSheetQuery::read(database.handle(), teacher, options.period));
}

int writeReport(const ReportOptions& options, QTextStream& out)
{
    const ReportTable table = makeTable(options);
    if (!options.csvPath.isEmpty()) {
        CsvWriter::write(table, options.csvPath);
        out << options.csvPath << '\n';
    }
    if (!options.pdfPath.isEmpty()) {
        ReportDocument::writePdf(table, options.pdfPath);
        out << options.pdfPath << '\n';
    }
    return 0;
}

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
    return 1;
}
