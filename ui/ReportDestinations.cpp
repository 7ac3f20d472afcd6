/*
 * Decides who answers the file and print dialogs: an installed object if there is one, otherwise
 * the Qt implementation. Callers ask current() at each use, so an install() takes effect from the
 * next request.
 */
#include "ReportDestinations.h"

#include "SaveFolder.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// Not owned: an installed object must stay alive until another one or nullptr takes its place.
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
    const QString path =
        QFileDialog::getSaveFileName(parent, caption, SaveFolder::suggestedPath(suggested), filter);
    // A cancelled dialog gives an empty path, which is passed on here and returned to the caller
    // as the sign to do nothing.
    SaveFolder::remember(path);
    return path;
}

bool QtReportDestinations::choosePrinter(QWidget* parent, QPrinter& printer)
{
    // The dialog works on the caller's printer, so the settings accepted are in that object on
    // return.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
