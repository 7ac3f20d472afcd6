/*
 * Holds the one resolver pointer; Suspended swaps it for null and restores the value it found, so
 * nested suspensions unwind in order.
 */
#include "SaveConflict.h"

#include <utility>

namespace {

ConflictResolver* s_installed = nullptr;

} // namespace

void ConflictResolver::install(ConflictResolver* resolver)
{
    s_installed = resolver;
}

ConflictResolver* ConflictResolver::installed()
{
    return s_installed;
}

ConflictResolver::Suspended::Suspended() : m_resolver(std::exchange(s_installed, nullptr)) {}

ConflictResolver::Suspended::~Suspended()
{
    s_installed = m_resolver;
}
