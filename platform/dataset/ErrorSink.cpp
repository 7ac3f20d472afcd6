/*
 * Keeps one program-wide sink pointer; guard() turns an exception into a false result by calling
 * report() while the catch block still holds it.
 */
#include "ErrorSink.h"

namespace {

ErrorSink* s_installed = nullptr;

} // namespace

void ErrorSink::install(ErrorSink* sink)
{
    s_installed = sink;
}

void ErrorSink::report()
{
    if (!s_installed)
        throw;
    s_installed->reportCurrent();
}

bool ErrorSink::guard(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        report();
        return false;
    }
}
