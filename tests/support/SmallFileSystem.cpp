/*
 * The constructor mounts a 64 KiB tmpfs over the temporary folder and, for the full state, writes
 * a filler file until no byte fits. Any step that fails leaves its reason in m_whyNot and
 * m_mounted false, so a test must ask mounted() before it relies on refused writes. The listing
 * hides the filler.
 */
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const char* const kFillerName = "filler";

// Writes until the file system has no byte left. False if it stopped for another reason.
bool fill(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kFillerName);
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const QByteArray block(4096, 'x');
    ssize_t written = 0;
    do
        written = ::write(descriptor, block.constData(), size_t(block.size()));
    while (written > 0);
    // errno counts only after a write that returned -1, and must be read before another call
    // changes it.
    const bool full = written == 0 || errno == ENOSPC;
    // The last page may take a part of a block: fill it byte by byte.
    while (full && ::write(descriptor, "x", 1) == 1) {}
    ::close(descriptor);
    return full;
}

} // namespace

SmallFileSystem::SmallFileSystem(State state)
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a small file system needs root");
        return;
    }
    const QByteArray target = QFile::encodeName(m_dir.path());
    const unsigned long flags = state == State::readOnly ? MS_RDONLY : 0;
    if (::mount("tmpfs", target.constData(), "tmpfs", flags, "size=64k,mode=0777") != 0) {
        m_whyNot = QStringLiteral("mount of a tmpfs refused: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (state == State::full && !fill(m_dir.path())) {
        m_whyNot = QStringLiteral("the tmpfs could not be filled");
        return;
    }
    // Set last, so a tmpfs that could not be filled does not count as mounted, though the
    // destructor still detaches it.
    m_mounted = true;
}

// The body runs before m_dir is destroyed, so the mount is gone when the folder is removed;
// MNT_DETACH works even while files there are open.
SmallFileSystem::~SmallFileSystem()
{
    ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QStringList SmallFileSystem::entries() const
{
    QStringList names =
        QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QString::fromLatin1(kFillerName));
    return names;
}
