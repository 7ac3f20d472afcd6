#pragma once
// One moment's state of a whole database, for reading it whole (a copy, a move to another
// engine): every read sees the rows as they stood at the first read, whatever other connections
// commit meanwhile. Throws EEngineError.

#include "EngineStatement.h"
#include "ResultSet.h"

#include <QString>
#include <functional>
#include <memory>

class EngineSnapshot {
public:
    virtual ~EngineSnapshot() = default;

    // Runs `select` (no parameters) and hands each of its rows to `take`, in order, without
    // holding the whole result.
    virtual void forEachRow(const QString& select,
                            const std::function<void(const RowValues&)>& take) = 0;
    // A read with parameters, inside the same moment; the statement must not outlive the snapshot.
    virtual std::unique_ptr<EngineStatement> prepare(const QString& select) = 0;
    // Ends the reading; throws when the reads were not one moment's state after all. A read
    // after it begins a new moment on the same connection, so that repeated readings keep what
    // the connection has cached.
    virtual void finish() = 0;
    // Stops the read running now and refuses every later one (they throw EEngineError). The one
    // member that may be called from another thread than the one reading, while the snapshot
    // lives.
    virtual void interrupt() noexcept = 0;
};
