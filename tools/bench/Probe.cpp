/*
 * Runs a probe's body inside a TApplication with dialogs caught, and turns an exception or a
 * caught box into exit code 1.
 */
#include "Probe.h"

#include "BoxCatcher.h"
#include "TApplication.h"

#include <cstdio>
#include <exception>

int runProbe(int& argc, char** argv, const std::function<void()>& body)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Outlives the application, since its texts are read after that is gone.
    BoxCatcher dialogs;
    int exitCode = 1;
    {
        TApplication application(argc, argv);
        try {
            body();
            exitCode = dialogs.texts().isEmpty() ? 0 : 1;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench: %s\n", error.what());
        }
    }
    for (const QString& text : dialogs.texts())
        std::fprintf(stderr, "bench: an error was shown: %s\n", qPrintable(text));
    return exitCode;
}
