#pragma once
// One moment's state of a whole database, for reading it whole (a copy, a move to another
// engine): every read sees the rows as they stood at the first read, whatever other connections
// commit meanwhile. Throws EEngineError.

#include "ResultSet.h"

#include <QString>
#include <functional>

class EngineSnapshot {
public:
    virtual ~EngineSnapshot() = default;

    // Runs `select` (no parameters) and hands each of its rows to `take`, in order, without
    // holding the whole result.
    virtual void forEachRow(const QString& select,
                            const std::function<void(const RowValues&)>& take) = 0;
    // Ends the reading; throws when the reads were not one moment's state after all.
    virtual void finish() = 0;
};
