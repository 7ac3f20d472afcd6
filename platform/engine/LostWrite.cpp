/*
 * Settles a lost write from the row its check found, if any.
 */
#include "LostWrite.h"

#include "EngineMessages.h"

bool LostWrite::storedIn(const std::vector<RowValues>& found) const
{
    if (found.empty()) {
        if (removes)
            return true;
        throw EngineMessages::conflictError();
    }
    const RowValues& row = found.front();
    const bool written = row.size() > 0 && row[0].toBool();
    const bool asRead = row.size() > 1 && row[1].toBool();
    if (written && !removes)
        return true;
    // Still as read: the update or delete never took effect.
    if (asRead)
        return false;
    throw EngineMessages::conflictError();
}
