/*
 * Passes errors reported by data code to the error display through one static sink object.
 */
#include "ErrorDisplaySink.h"

#include "ErrorDisplay.h"
#include "ErrorSink.h"

namespace {

class ErrorDisplaySink : public ErrorSink {
public:
    void reportCurrent() override { ErrorDisplay::showCurrent(); }
};

} // namespace

void installErrorDisplaySink()
{
    static ErrorDisplaySink sink;
    ErrorSink::install(&sink);
}
