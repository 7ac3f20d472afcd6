#pragma once
// Where a report or a copy goes: the file and print dialogs the user answers. The Qt dialogs in
// the program; a test installs its own answers, so that no test blocks on a real dialog.

#include <QString>

class QPrinter;
class QWidget;

class ReportDestinations {
public:
    virtual ~ReportDestinations() = default;
    // A file to write, the user having confirmed replacing an existing one; empty when cancelled.
    // `suggested` is a file name; the Qt dialog opens in the folder SaveFolder gives.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
    // The user chooses and sets up a printer, or a PDF file in its place; false when cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;

    // The implementation in use; the Qt one unless a test installed another.
    static ReportDestinations& current();
    // Does not take ownership; nullptr restores the Qt implementation.
    static void install(ReportDestinations* destinations);
};

class QtReportDestinations : public ReportDestinations {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
};
