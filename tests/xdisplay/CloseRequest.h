#pragma once
// What a window manager sends when the user clicks a window's close button: the WM_DELETE_WINDOW
// message of the ICCCM. Kept apart because Xlib's headers define macros that clash with Qt's.

#include <string>

// Sends the message to `window` on X display `display` (":N"). Empty on success, else why not,
// including a window that does not take the message.
std::string sendCloseRequest(const std::string& display, unsigned long window);
