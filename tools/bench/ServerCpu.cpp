#include "ServerCpu.h"

#include <QDir>
#include <QFile>
#include <stdexcept>
#include <unistd.h>

namespace {

// The fields of /proc/PID/stat after the command name (which may hold blanks and parentheses):
// [0] is the state, [1] the parent, [11] and [12] the user and system time in clock ticks.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

} // namespace

double serverCpuMs(qint64 backendPid)
{
    const QList<QByteArray> backend = statFields(backendPid);
    if (backend.size() < 13)
        throw std::runtime_error("the server's processes are not on this machine");
    const qint64 postmaster = backend[1].toLongLong();
    qint64 ticks = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() >= 13 && (pid == postmaster || fields[1].toLongLong() == postmaster))
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}
