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

struct ReportTable {
    QString title;
    QStringList headings; // lines under the title: the teacher, the period
    QStringList columns;
    std::vector<bool> numeric; // per column: a number, aligned right
    std::vector<int> paperWidths; // per column: its share of the page's width, in percent
    std::vector<ReportRow> rows;
    ReportRow totals;
};

// The text of the mark column for a row whose remaining hours are negative.
QString overrunMark();

ReportTable totalsTable(const DepartmentTotals& totals);
ReportTable loadSheetTable(const LoadSheet& sheet);
