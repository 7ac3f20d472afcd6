#pragma once
// A report as a table of texts, ready for any writer (CSV, PDF, printer, window): a title, the
// lines under it, the column headings, the rows and a final totals row. Built from the queries'
// results by totalsTable() and loadSheetTable(), so every output shows the same cells.

#include "LoadSheetQuery.h"
#include "TotalsQuery.h"

#include <QString>
#include <QStringList>
#include <vector>

struct ReportRow {
    QStringList cells;
    bool marked = false; // more hours conducted than planned
};

// A line to sign under a report: who signs, and the name printed beside the line (empty: the
// name is written by hand).
struct ReportSignature {
    QString role;
    QString name;
};

struct ReportTable {
    QString title;
    QStringList headings; // lines under the title: the teacher, the period
    QStringList columns;
    std::vector<bool> numeric; // per column: a number, aligned right
    std::vector<ReportRow> rows;
    ReportRow totals;
    std::vector<ReportSignature> signatures; // under the table, on paper only
};

// The text of the mark column for a row whose remaining hours are negative.
QString overrunMark();

ReportTable totalsTable(const DepartmentTotals& totals);
ReportTable loadSheetTable(const LoadSheet& sheet);
