#include "UserAction.h"

namespace {

unsigned g_action = 0;

} // namespace

namespace UserAction {

void begin()
{
    ++g_action;
}

unsigned current()
{
    return g_action;
}

} // namespace UserAction
