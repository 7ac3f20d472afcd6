#pragma once
// An Xvfb server of the test's own on a free display, with a Russian user's keyboard layout, and
// the X tools a person's actions are made with there (xdotool for keys, clicks and finding
// windows, ImageMagick's import for pictures). The server is stopped when the object is
// destroyed. Every wait is bounded.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

using WindowId = unsigned long;

class XvfbDisplay {
public:
    // The first of the programs these tests need that is not installed, or empty.
    static QString missingProgram();

    // Starts Xvfb with one 1280x1024x24 screen, waits until it accepts connections and gives its
    // keyboard the Latin and the Cyrillic letters (layouts "us" and "ru").
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Empty once the server runs; else why it does not.
    QString startError() const { return m_startError; }
    // ":N".
    QString name() const { return m_name; }
    // The caller's environment with this display and Qt's X11 platform plugin, for an X client.
    QProcessEnvironment clientEnvironment() const;

    // The viewable top-level windows of process `pid` now.
    QList<WindowId> visibleWindows(qint64 pid) const;
    // Polls until process `pid` has a viewable top-level window other than `except`, and returns
    // it; 0 when none appeared within `timeoutMs`.
    WindowId waitForWindow(qint64 pid, int timeoutMs, WindowId except = 0) const;
    // Polls until process `pid` has a viewable top-level window titled `name`; 0 when none
    // appeared within `timeoutMs`.
    WindowId waitForWindowNamed(qint64 pid, const QString& name, int timeoutMs) const;
    // The window's title; empty when it cannot be read.
    QString windowName(WindowId window) const;
    // The class part of the window's WM_CLASS (what a desktop entry's StartupWMClass names);
    // empty when it cannot be read.
    QString windowClass(WindowId window) const;
    // Every window on the screen with its name and geometry, for failure messages.
    QString windowTree() const;

    // Gives the window the keyboard focus and presses the keys (X keysym names such as "Right",
    // "F2", "ctrl+a", "7") one after another, as the keyboard would. Empty on success, else why.
    QString pressKeys(WindowId window, const QStringList& keys) const;
    // A left click at a point in the window's coordinates. Empty on success, else why.
    QString click(WindowId window, int x, int y) const;
    // Saves a picture of the window to `path` (PNG) once two pictures in a row agree, so the
    // window has finished painting. Returns it; a null image with `error` set on failure.
    QImage capture(WindowId window, const QString& path, QString* error) const;
    // Asks the window to close as a window manager does for its close button (WM_DELETE_WINDOW).
    QString requestClose(WindowId window) const;
    // Pings the window as a window manager does to tell whether it answers (_NET_WM_PING): its
    // program answers from its event loop, so an answer tells that the loop runs and has taken
    // every event sent before the ping. Empty when the answer came within `timeoutMs`, else why
    // not.
    QString ping(WindowId window, int timeoutMs) const;
    // Waits until the window's program has handled every event sent before, keys and clicks
    // included, or is waiting in a box of its own. Empty once it has, else why not.
    QString settle(WindowId window, int timeoutMs) const;

private:
    struct ToolRun {
        bool ok = false;
        QString output;
        QString problem; // what went wrong, with the tool's own error output
    };
    ToolRun run(const QString& program, const QStringList& arguments, int timeoutMs = 5000) const;

    QProcess m_server;
    QString m_name;
    QString m_startError;
};
