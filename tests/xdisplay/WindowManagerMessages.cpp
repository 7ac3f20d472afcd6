#include "WindowManagerMessages.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <memory>
#include <poll.h>

namespace {

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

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

// Whether `window` lists `protocol` in its WM_PROTOCOLS.
bool takesProtocol(Display* dpy, Window window, Atom protocol)
{
    Atom* listed = nullptr;
    int count = 0;
    bool takesIt = false;
    if (XGetWMProtocols(dpy, window, &listed, &count)) {
        for (int i = 0; i < count; ++i)
            takesIt = takesIt || listed[i] == protocol;
        XFree(listed);
    }
    return takesIt;
}

// Sends `window` the WM_PROTOCOLS message of the protocol named `protocolName`, stamped `stamp`
// and naming the window, as a window manager does. Empty on success, else why not, including a
// window that does not list the protocol.
std::string sendProtocolMessage(Display* dpy, Window window, const char* protocolName, long stamp)
{
    const ErrorRecorder errors;
    const Atom protocol = XInternAtom(dpy, protocolName, False);
    const bool takesIt = takesProtocol(dpy, window, protocol);
    if (std::string failure = errors.failure(dpy, "reading the window's protocols");
        !failure.empty())
        return failure;
    if (!takesIt)
        return std::string("the window does not take ") + protocolName;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(protocol);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = long(window);
    if (!XSendEvent(dpy, window, False, NoEventMask, &event))
        return "the message could not be sent";
    return errors.failure(dpy, "sending the message");
}

} // namespace

std::string sendCloseRequest(const std::string& display, unsigned long window)
{
    Connection connection(XOpenDisplay(display.c_str()), XCloseDisplay);
    if (!connection)
        return "cannot connect to X display " + display;
    // A window manager closes a window that does not list the protocol by killing its client.
    return sendProtocolMessage(connection.get(), window, "WM_DELETE_WINDOW", CurrentTime);
}

std::string pingWindow(const std::string& display, unsigned long window, int timeoutMs)
{
    Connection connection(XOpenDisplay(display.c_str()), XCloseDisplay);
    if (!connection)
        return "cannot connect to X display " + display;
    Display* dpy = connection.get();
    // The answer goes to the root window, to whoever listens for its changes (Qt sends it so;
    // the standard names its children's changes). A stamp of this ping's own tells its answer
    // from that of an earlier one.
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, StructureNotifyMask | SubstructureNotifyMask);
    static long s_stamp = 0;
    const long stamp = ++s_stamp;
    if (std::string failure = sendProtocolMessage(dpy, window, "_NET_WM_PING", stamp);
        !failure.empty())
        return failure;
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (XPending(dpy) > 0) {
            XEvent answer{};
            XNextEvent(dpy, &answer);
            if (answer.type == ClientMessage && answer.xclient.window == root
                && answer.xclient.data.l[0] == long(ping) && answer.xclient.data.l[1] == stamp)
                return {};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return "the window did not answer a ping within " + std::to_string(timeoutMs) + " ms";
        pollfd socket{ConnectionNumber(dpy), POLLIN, 0};
        poll(&socket, 1, int(left.count()));
    }
}
