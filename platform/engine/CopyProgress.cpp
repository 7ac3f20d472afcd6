/*
 * Turns the abandon flag into an EAbort on the calling thread.
 */
#include "CopyProgress.h"

#include "Exception.h"

void CopyProgress::stopIfAbandoned() const
{
    if (abandoned())
        throw EAbort();
}
