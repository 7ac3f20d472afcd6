#pragma once
// The frame of a probe that runs in a process of its own with the program's windows: offscreen,
// every box caught instead of shown (BoxCatcher), the application made; `body` runs inside it.
// Returns the exit code: 0 when `body` ended and no box came, 1 otherwise, with what went wrong
// printed to stderr.

#include <functional>

int runProbe(int& argc, char** argv, const std::function<void()>& body);
