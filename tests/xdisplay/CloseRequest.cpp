/*
 * Delivers one client message over a short-lived X connection and reports a failure as text. Xlib
 * queues requests and errors arrive later, so the reading stage and the sending stage each end
 * with failure(), which syncs before it looks at the code recordError left in s_errorCode. That
 * variable and Xlib's error handler belong to the whole process, so calls must not overlap on
 * several threads.
 */
#include "CloseRequest.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <memory>

namespace {

int s_errorCode = 0;

int recordError(Display*, XErrorEvent* error)
{
    s_errorCode = error->error_code;
    return 0;
}

// Xlib's default handler ends the process on an error, e.g. for a window that is gone; this one
// records the error instead while it lives.
class ErrorRecorder {
public:
    ErrorRecorder() : m_previous(XSetErrorHandler(recordError)) { s_errorCode = 0; }
    ~ErrorRecorder() { XSetErrorHandler(m_previous); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    std::string failure(Display* dpy, const char* doing) const
    {
        XSync(dpy, False);
        return s_errorCode == 0 ? std::string()
                                : "X error " + std::to_string(s_errorCode) + " " + doing;
    }

private:
    XErrorHandler m_previous;
};

} // namespace

std::string sendCloseRequest(const std::string& display, unsigned long window)
{
    std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(display.c_str()),
                                                           XCloseDisplay);
    if (!connection)
        return "cannot connect to X display " + display;
    Display* dpy = connection.get();
    // Declared after the connection, so it is destroyed first and the previous handler is back
    // before XCloseDisplay runs.
    const ErrorRecorder errors;
    const Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);

    // A window manager closes a window that does not list the protocol by killing its client.
    Atom* listed = nullptr;
    int count = 0;
    bool takesIt = false;
    if (XGetWMProtocols(dpy, window, &listed, &count)) {
        for (int i = 0; i < count; ++i)
            takesIt = takesIt || listed[i] == deleteWindow;
        XFree(listed);
    }
    // Checked before takesIt: a window that is gone also leaves takesIt false and would be
    // reported as one that refuses the message.
    if (std::string failure = errors.failure(dpy, "reading the window's protocols");
        !failure.empty())
        return failure;
    if (!takesIt)
        return "the window does not take WM_DELETE_WINDOW";

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    // Zero here means only that the event could not be encoded; a window that vanished meanwhile
    // shows up in the sync below.
    if (!XSendEvent(dpy, window, False, NoEventMask, &event))
        return "the message could not be sent";
    return errors.failure(dpy, "sending the message");
}
