/*
 * Carries a finished report table to a file or a printer. Each action first asks the current
 * ReportDestinations for a target and returns quietly when the user cancels; only then is anything
 * written. PDF and print add the letterhead, which is made anew for each of them, while CSV holds
 * the table alone.
 */
#include "ReportActions.h"

#include "CsvWriter.h"
#include "ReportDestinations.h"
#include "ReportDocument.h"
#include "ReportError.h"

#include <QPageSize>
#include <QPrinter>

namespace {

std::function<QString()>& departmentSource()
{
    // Created at the first call, so it is ready even if the source is set while other static
    // objects are still being constructed.
    static std::function<QString()> source;
    return source;
}

} // namespace

namespace ReportActions {

void saveCsv(QWidget* parent, const ReportTable& table, const QString& baseName)
{
    const QString path = ReportDestinations::current().saveFileName(
        parent, QStringLiteral("Сохранить CSV"), baseName + QStringLiteral(".csv"),
        QStringLiteral("Таблица CSV (*.csv)"));
    if (!path.isEmpty())
        CsvWriter::write(table, path);
}

void savePdf(QWidget* parent, const ReportTable& table, const QString& baseName)
{
    const QString path = ReportDestinations::current().saveFileName(
        parent, QStringLiteral("Сохранить PDF"), baseName + QStringLiteral(".pdf"),
        QStringLiteral("Документ PDF (*.pdf)"));
    if (!path.isEmpty())
        ReportDocument::writePdf(table, letterhead(), path);
}

void print(QWidget* parent, const ReportTable& table, const QString& baseName)
{
    // Page size and document name are set before the dialog opens, so that it starts from them and
    // the user's own choices come last.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(baseName);
    if (!ReportDestinations::current().choosePrinter(parent, printer))
        return;
    ReportDocument::print(table, letterhead(), printer);
    // The printer's state is read after printing, as a job can fail once the dialog has been
    // accepted.
    if (printer.printerState() == QPrinter::Error)
        throw EReportError(QStringLiteral("Печать не удалась"));
}

void setDepartmentSource(std::function<QString()> source)
{
    departmentSource() = std::move(source);
}

ReportLetterhead letterhead()
{
    const std::function<QString()>& source = departmentSource();
    // An empty std::function throws when called, hence the test; without a source the name is an
    // empty string.
    return {source ? source() : QString(), QDate::currentDate()};
}

} // namespace ReportActions
