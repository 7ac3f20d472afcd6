#pragma once
// Where data code hands an error that no caller of its own can take: a rule run from a dataset's
// or a data source's event, whose sender goes on whatever the rule met. The application installs
// the sink that shows the error to the user; data code raises and never shows anything itself.
// Everything here runs on the GUI thread.

#include <functional>

class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    // Takes the error being handled in the calling catch block.
    virtual void reportCurrent() = 0;

    // The sink in use from now on; not owned. nullptr leaves none installed.
    static void install(ErrorSink* sink);
    // Hands the error being handled in the calling catch block to the installed sink. With none
    // installed the error is rethrown, so that none is lost unseen.
    static void report();
    // Runs `action`; an error it raises is reported. True when none was raised.
    static bool guard(const std::function<void()>& action);
};
