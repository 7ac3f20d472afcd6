#pragma once
// What every printed page of a report carries besides the report itself: the department's name
// (empty: none printed) and the day it was printed.

#include <QDate>
#include <QString>

struct ReportLetterhead {
    QString department;
    QDate printed;
};
