#pragma once
// What an engine tells of a change that another connection committed: the table, the row's key
// and what became of the row, or only that something changed when the engine cannot tell more;
// or that the engine lost its server or has it back (Engine::cutOffSince tells which), when it
// changes nothing in the rows.

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

struct OthersChange {
    enum class Kind { inserted, updated, deleted, something, reach };

    Kind kind = Kind::something;
    QString table; // empty with Kind::something and Kind::reach
    QVariant key; // null with Kind::something and Kind::reach

    bool operator==(const OthersChange&) const = default;
};

// Called from the event loop of the thread that made the engine, never from inside a call into
// the engine, with the changes that came since the last call (at least one).
using OthersChangeListener = std::function<void(const std::vector<OthersChange>&)>;
