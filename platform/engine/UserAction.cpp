/*
 * Holds two process-wide counters, each raised by one function and read by another, never reset.
 */
#include "UserAction.h"

namespace {

unsigned g_action = 0;
unsigned g_waits = 0;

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

void waiting()
{
    ++g_waits;
}

unsigned waits()
{
    return g_waits;
}

} // namespace UserAction
