/*
 * Builds a file under a temporary name in the target's folder, then renames it over the target.
 * The constructor opens it, write() appends, and replaceTarget() closes, renames and syncs the
 * folder. The descriptor and m_replaced tell the destructor what is left to clean up, so an error
 * at any step before the rename leaves the target as it was.
 */
#include "ReplacingFile.h"

#include "SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

[[noreturn]] void fail(int systemError)
{
    throw EFileError(SystemReason::text(systemError));
}

QByteArray folderOf(const QByteArray& path)
{
    // "/data/a.db" gives "/data"; "/a.db", with its slash at 0, gives "/".
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

void syncFolder(const QByteArray& folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        fail(errno);
    const int synced = ::fsync(descriptor);
    // Saved before close(), which may overwrite errno.
    const int syncError = errno;
    ::close(descriptor);
    // A file system that cannot sync a folder says so with EINVAL; the rename stands there.
    if (synced != 0 && syncError != EINVAL)
        fail(syncError);
}

} // namespace

ReplacingFile::ReplacingFile(const QString& absoluteTarget)
    : m_target(QFile::encodeName(absoluteTarget))
{
    const QFileInfo target(absoluteTarget);
    const QByteArray stem =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName());
    // Made with the permissions any new file gets (the umask applies), not a temporary's 0600.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_temporary = stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_descriptor =
            ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor >= 0)
            return;
        // Only a name already taken is worth another try; any other error would come back.
        if (errno != EEXIST)
            fail(errno);
    }
    fail(EEXIST);
}

ReplacingFile::~ReplacingFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (!m_replaced)
        ::unlink(m_temporary.constData());
}

QString ReplacingFile::temporaryPath() const
{
    return QFile::decodeName(m_temporary);
}

void ReplacingFile::write(const QByteArray& bytes)
{
    m_written = true;
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // May take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t written = ::write(m_descriptor, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            fail(errno);
        next += written;
        left -= written;
    }
}

void ReplacingFile::close()
{
    if (m_descriptor < 0)
        return;
    const int descriptor = m_descriptor;
    // Cleared before anything can throw, so the destructor never closes the same descriptor twice.
    m_descriptor = -1;
    // An empty file has nothing to sync yet: whoever writes it by name syncs what it writes.
    if (m_written && ::fsync(descriptor) != 0) {
        const int syncError = errno;
        ::close(descriptor);
        fail(syncError);
    }
    if (::close(descriptor) != 0)
        fail(errno);
}

void ReplacingFile::replaceTarget()
{
    close();
    if (std::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    // Set before the folder sync: should that throw, the temporary name is already gone and the
    // destructor must not unlink it.
    m_replaced = true;
    syncFolder(folderOf(m_target));
}
