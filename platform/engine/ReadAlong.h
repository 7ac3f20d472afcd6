#pragma once
// A read that a caller expects to make right after a query, told before that query runs (the
// detail rows of the row it expects first). An engine whose every request waits for a server
// sends it with the query, in the same request and from the same moment, and answers the read
// from what came back when it is the very next request; an engine whose reads cost no wait
// ignores it.

#include <QString>

struct ReadAlong {
    // The text of the query it goes with, exactly as that query will be prepared.
    QString query;
    // The read's text, exactly as the caller will prepare it, without parameters.
    QString read;
};
