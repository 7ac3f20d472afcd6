/*
 * Prepares a temporary folder with a demo database, then runs the built program in it as a child
 * process and reports how it ended. The constructor only prepares; callers check its error text
 * before calling start(). The folder serves both newdb and the program as working directory, so
 * the relative name db.mdb means the same file to both.
 */
#include "RunningProgram.h"

#include "RunProgram.h"
#include "XvfbDisplay.h"

#include <QDir>

namespace {

const QString kBinaryDir = QStringLiteral(TARVELO_BINARY_DIR);

} // namespace

RunningProgram::RunningProgram(const XvfbDisplay& display) : m_display(display)
{
    if (!m_folder.isValid()) {
        m_prepareError = QStringLiteral("no temporary folder: ") + m_folder.errorString();
        return;
    }
    const ProgramRun newdb =
        runProgram({.program = kBinaryDir + QStringLiteral("/tools/newdb/newdb"),
                    .arguments = {QStringLiteral("db.mdb"), QStringLiteral("--demo")},
                    .workingFolder = m_folder.path(),
                    .timeoutMs = 30000});
    if (!newdb.succeeded())
        m_prepareError = QString::fromStdString(newdb.report);
}

// Kills before the members are destroyed, so the program is normally gone when the temporary
// folder is removed.
RunningProgram::~RunningProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString RunningProgram::databasePath() const
{
    return m_folder.filePath(QStringLiteral("db.mdb"));
}

QString RunningProgram::pictureFolder() const
{
    const QString chosen = qEnvironmentVariable("TARVELO_SCREENSHOT_DIR");
    if (chosen.isEmpty())
        return m_folder.path();
    // A relative setting is resolved against the test program's own current directory, not the
    // temporary folder.
    QDir().mkpath(chosen);
    return QDir(chosen).absolutePath();
}

QString RunningProgram::start()
{
    QProcessEnvironment environment = m_display.clientEnvironment();
    // The program runs as a person runs it: its boxes and its main window stay until answered.
    environment.remove(QStringLiteral("TARVELO_TEST_AUTOCLOSE_MS"));
    // A sanitizer build would otherwise report Qt's allocations that live until exit as leaks.
    if (!environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // The user's settings (the period chosen above the load list) are the test's own.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_folder.filePath(QStringLiteral("config")));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folder.path());
    // With both streams merged, the single readAll() in output() also picks up error messages.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(kBinaryDir + QStringLiteral("/app/Tarvelo"), {});
    if (!m_process.waitForStarted(10000))
        return QStringLiteral("the program did not start: ") + m_process.errorString();
    return {};
}

bool RunningProgram::waitForExit(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs);
}

int RunningProgram::exitCode() const
{
    // The state is checked first because exit status and code mean nothing while the process runs.
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

QString RunningProgram::output()
{
    // readAll() drains the process's buffer, so the text is accumulated and repeated calls still
    // return everything from the beginning.
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}
