#include "XvfbDisplay.h"

#include "RunProgram.h"
#include "WindowManagerMessages.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace {

constexpr int kPollMs = 100;

} // namespace

QString XvfbDisplay::missingProgram()
{
    for (const char* program : {"Xvfb", "setxkbmap", "xdotool", "import", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QString::fromLatin1(program);
    return {};
}

XvfbDisplay::XvfbDisplay()
{
    // -displayfd makes the server take the first free display itself and write its number once
    // it accepts connections, so two test programs running at once never pick the same one.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    if (!m_server.waitForStarted(5000)) {
        m_startError = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return;
    }
    QByteArray written;
    const QDeadlineTimer deadline(10000);
    while (!written.contains('\n') && !deadline.hasExpired()
           && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(kPollMs);
        written += m_server.readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = written.trimmed().toInt(&isNumber);
    if (!written.contains('\n') || !isNumber) {
        m_startError = QStringLiteral("Xvfb gave no display within 10 s; it wrote: ")
                       + QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    m_name = QStringLiteral(":%1").arg(number);
    const ToolRun root = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    if (!root.ok) {
        m_startError = QStringLiteral("Xvfb on %1 does not answer: %2").arg(m_name, root.problem);
        return;
    }
    // A Russian user's keyboard: the Latin letters and, in a second group, the Cyrillic ones.
    // Without them xdotool binds each Cyrillic letter to a spare key for the moment of its press
    // only, and a program that reads the key after that moment, being busy, finds no letter.
    const ToolRun layout =
        run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,ru")});
    if (!layout.ok)
        m_startError =
            QStringLiteral("no Russian layout on Xvfb %1: %2").arg(m_name, layout.problem);
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(3000)) {
        m_server.kill();
        m_server.waitForFinished(1000);
    }
}

QProcessEnvironment XvfbDisplay::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

XvfbDisplay::ToolRun XvfbDisplay::run(const QString& program, const QStringList& arguments,
                                      int timeoutMs) const
{
    const ProgramRun run = runProgram({.program = program,
                                       .arguments = arguments,
                                       .environment = clientEnvironment(),
                                       .timeoutMs = timeoutMs});
    ToolRun result;
    result.ok = run.succeeded();
    result.output = run.output;
    if (!result.ok)
        result.problem = QString::fromStdString(run.report).trimmed();
    return result;
}

QList<WindowId> XvfbDisplay::visibleWindows(qint64 pid) const
{
    // xdotool lists the windows whose _NET_WM_PID is the process's; it ends with 1 on none.
    const ToolRun search =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)});
    QList<WindowId> windows;
    for (const QString& line : search.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const WindowId window = line.trimmed().toULong(); window != 0)
            windows << window;
    }
    return windows;
}

WindowId XvfbDisplay::waitForWindow(qint64 pid, int timeoutMs, WindowId except) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        for (const WindowId window : visibleWindows(pid))
            if (window != except)
                return window;
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return 0;
}

WindowId XvfbDisplay::waitForWindowNamed(qint64 pid, const QString& name, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        for (const WindowId window : visibleWindows(pid))
            if (windowName(window) == name)
                return window;
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return 0;
}

QString XvfbDisplay::windowName(WindowId window) const
{
    const ToolRun name =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(window)});
    if (!name.ok)
        return {};
    return name.output.endsWith(QLatin1Char('\n')) ? name.output.chopped(1) : name.output;
}

QString XvfbDisplay::windowClass(WindowId window) const
{
    // xprop prints: WM_CLASS(STRING) = "instance", "Class"
    const ToolRun property =
        run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_CLASS")});
    const QStringList quoted = property.output.split(QLatin1Char('"'));
    return property.ok && quoted.size() >= 5 ? quoted[3] : QString();
}

QString XvfbDisplay::windowTree() const
{
    const ToolRun tree =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    return tree.ok ? tree.output : tree.problem;
}

QString XvfbDisplay::pressKeys(WindowId window, const QStringList& keys) const
{
    // windowfocus sets the X input focus, which without a window manager nobody else does.
    const ToolRun typed = run(QStringLiteral("xdotool"),
                              QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                          QString::number(window), QStringLiteral("key"),
                                          QStringLiteral("--delay"), QStringLiteral("50")}
                                  + keys);
    return typed.problem;
}

QString XvfbDisplay::click(WindowId window, int x, int y) const
{
    // No --sync: it waits for the pointer to move, which it never does when it is there already
    // (a second click on the same place); the server takes the move before the click anyway.
    const ToolRun clicked =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
             QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    return clicked.problem;
}

QImage XvfbDisplay::capture(WindowId window, const QString& path, QString* error) const
{
    QImage previous;
    const QDeadlineTimer deadline(5000);
    do {
        const ToolRun saved = run(QStringLiteral("import"),
                                  {QStringLiteral("-window"), QString::number(window), path});
        if (!saved.ok) {
            *error = saved.problem;
            return {};
        }
        QImage image(path);
        if (image.isNull()) {
            *error = QStringLiteral("import wrote no readable picture to ") + path;
            return {};
        }
        if (image == previous)
            return image;
        previous = image;
        QThread::msleep(200);
    } while (!deadline.hasExpired());
    *error = QStringLiteral("the window's picture still changed after 5 s");
    return {};
}

QString XvfbDisplay::requestClose(WindowId window) const
{
    return QString::fromStdString(sendCloseRequest(m_name.toStdString(), window));
}

QString XvfbDisplay::ping(WindowId window, int timeoutMs) const
{
    return QString::fromStdString(pingWindow(m_name.toStdString(), window, timeoutMs));
}

QString XvfbDisplay::settle(WindowId window, int timeoutMs) const
{
    // The first answer tells that the loop has taken every earlier event; the loop answers the
    // second one only after it has handled what it took with the first.
    const QDeadlineTimer deadline(timeoutMs);
    for (int ping = 0; ping < 2; ++ping)
        if (const QString late = this->ping(window, int(qMax<qint64>(deadline.remainingTime(), 1)));
            !late.isEmpty())
            return late;
    return {};
}
