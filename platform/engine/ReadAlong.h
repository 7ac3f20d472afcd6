#pragma once
// A read that a caller will make right after a query, told before that query runs: the detail
// rows of the row that the caller expects first in the query's result. An engine whose every
// request waits for a server sends it with the query, in the same request and from the same
// moment, and answers the caller's read from what came back when the query's first row is the
// one expected; an engine whose reads cost no wait ignores it.

#include <QString>

struct ReadAlong {
    // The text of the query it goes with, exactly as that query will be prepared.
    QString query;
    // The integer column of the query's result, and its value in the row expected first.
    QString keyColumn;
    qint64 key = 0;
    // The read's text, exactly as the caller will prepare it, without parameters.
    QString read;
};
