// tarvelo-report: the department's totals or one teacher's load sheet as CSV or PDF, and a check
// of a database file, without a window; for scripts. See ReportOptions.h for the command line.

#include "ReportCommand.h"
#include "ReportOptions.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    // The PDF needs fonts, hence a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    ReportOptions options;
    try {
        options = parseReportOptions(application.arguments().mid(1));
    } catch (const UsageError& error) {
        err << QStringLiteral("tarvelo-report: ") << QString::fromStdString(error.what()) << '\n'
            << reportUsage();
        return 2;
    }
    return runReportCommand(options, out, err);
}
