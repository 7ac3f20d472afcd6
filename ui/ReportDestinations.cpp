#include "ReportDestinations.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
ReportDestinations* s_installed = nullptr;
} // namespace

ReportDestinations& ReportDestinations::current()
{
    static QtReportDestinations qtDestinations;
    return s_installed ? *s_installed : qtDestinations;
}

void ReportDestinations::install(ReportDestinations* destinations)
{
    s_installed = destinations;
}

QString QtReportDestinations::saveFileName(QWidget* parent, const QString& caption,
                                           const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

bool QtReportDestinations::choosePrinter(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
