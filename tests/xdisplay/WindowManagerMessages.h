#pragma once
// What a window manager sends to a window: the WM_DELETE_WINDOW message of the ICCCM when the
// user clicks the window's close button, and the _NET_WM_PING of the EWMH by which it tells that a
// window has stopped answering. Kept apart because Xlib's headers define macros that clash with
// Qt's.

#include <string>

// Sends the close request to `window` on X display `display` (":N"). Empty on success, else why
// not, including a window that does not take the message.
std::string sendCloseRequest(const std::string& display, unsigned long window);

// Pings `window` on X display `display` and waits at most `timeoutMs` for its program to send the
// ping back, which it does only from its event loop. Empty when it answered in time, else why not.
std::string pingWindow(const std::string& display, unsigned long window, int timeoutMs);
