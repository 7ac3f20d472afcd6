#pragma once
// Sums over load rows, in 64 bits: rows, hours planned, hours conducted and the rows that have
// no discipline (none set, or a key that names no discipline), whose hours count as 0.

#include <QtGlobal>

struct LoadTotals {
    qint64 rows = 0;
    qint64 hours = 0;
    qint64 conducted = 0;
    qint64 withoutDiscipline = 0;

    qint64 remaining() const { return hours - conducted; }
    // More conducted than planned.
    bool overrun() const { return remaining() < 0; }
    // Adds `other`; throws EReportError when a sum leaves the 64-bit range.
    void add(const LoadTotals& other);
};
