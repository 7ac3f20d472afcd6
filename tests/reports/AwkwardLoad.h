#pragma once
// A department whose load rows hold every awkward case: a row without a discipline, a discipline
// key that names no discipline, conducted hours not set, a discipline without hours, more hours
// conducted than planned, two years, both semesters, a row without semester, hours that pass the
// 32-bit range when summed, a teacher without load, names that need quoting in CSV, a name
// shared by two teachers. Stored through a raw second connection, as another program would, on
// either engine; the server's foreign key is set aside for the one row whose discipline is
// missing, so both engines hold the same rows with the same keys.

#include "RawDatabase.h"

#include <QString>

struct AwkwardLoad {
    AwkwardLoad(const RawDatabase& db, EngineKind kind);

    qint64 ivanov = 0; // load in both years and semesters, one row without discipline
    qint64 petrova = 0; // more conducted than planned: negative remaining
    qint64 quoted = 0; // a name with ";" and a quote
    qint64 idle = 0; // no load rows at all
    qint64 huge = 0; // three rows of 2,000,000,000 hours each
    qint64 twinA = 0; // two teachers of one name
    qint64 twinB = 0;
};
