#pragma once
// A write of one statement, sent with its transaction's begin and commit in one request, of
// which no answer came back: not even the transaction's number, so the server cannot be asked
// about the transaction. Once the session that sent it has ended on the server, the write is
// either stored or not, and the row it meant tells which: `check` reads that row by its key, one
// row of two truth values, whether it holds what the write stored and whether it is still as it
// was read (no row: it is gone).

#include "ResultSet.h"

#include <QString>
#include <QVariantList>
#include <vector>

struct LostWrite {
    QString session; // the server's name of the session that sent the write
    QString check;
    QVariantList checkValues;
    bool removes = false; // a delete: the row gone is the write done

    // Whether the write is stored, from what `check` found. Throws the conflict error when the
    // row is neither as written nor as read: another user changed it.
    bool storedIn(const std::vector<RowValues>& found) const;
};
