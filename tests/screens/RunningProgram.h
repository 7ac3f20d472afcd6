#pragma once
// The real program started as a person starts it: in a fresh folder of its own that holds a demo
// db.mdb made by the newdb tool (and the user's settings, in config/), on the display of the
// tests' X server. A program still running
// when the object is destroyed is killed.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class XvfbDisplay;

class RunningProgram {
public:
    // Makes the folder and its demo database; see prepareError().
    explicit RunningProgram(const XvfbDisplay& display);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Empty once the folder and its database are made; else why not.
    QString prepareError() const { return m_prepareError; }
    QString databasePath() const;
    // Where pictures go: TARVELO_SCREENSHOT_DIR when set (made if missing), else the folder.
    QString pictureFolder() const;

    // Starts the program in the folder; empty on success, else why not.
    QString start();
    qint64 pid() const { return m_process.processId(); }
    // Waits at most `timeoutMs` for the program to end; true if it ended of itself.
    bool waitForExit(int timeoutMs);
    // The code the program ended with; -1 while it runs or after a crash.
    int exitCode() const;
    // All the program has written to its standard output and error so far.
    QString output();

private:
    const XvfbDisplay& m_display;
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_prepareError;
    QString m_output;
};
