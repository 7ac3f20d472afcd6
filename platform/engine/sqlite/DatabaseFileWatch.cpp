#include "DatabaseFileWatch.h"

#include <QFile>
#include <QFileInfo>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// The file systems shared between machines: a write on another machine changes the file without
// an inotify event here. FUSE stands for sshfs and the other mounts served by a program.
constexpr unsigned long kNetworkFileSystems[] = {
    NFS_SUPER_MAGIC,  SMB_SUPER_MAGIC,  CIFS_SUPER_MAGIC,  SMB2_SUPER_MAGIC,
    FUSE_SUPER_MAGIC, CODA_SUPER_MAGIC, AFS_SUPER_MAGIC,   AFS_FS_MAGIC,
    CEPH_SUPER_MAGIC, V9FS_MAGIC,       OCFS2_SUPER_MAGIC,
};

} // namespace

DatabaseFileWatch::DatabaseFileWatch(const QString& databasePath, std::function<void()> moved)
    : m_database(databasePath), m_folder(QFileInfo(databasePath).absolutePath()),
      m_moved(std::move(moved))
{
    if (onNetworkFileSystem(m_folder) || !m_watcher.addPath(m_folder))
        return;
    watchCompanions();
    m_watching = m_watchedFiles.contains(m_database);
    if (!m_watching) {
        m_watcher.removePaths(m_watcher.files() + m_watcher.directories());
        return;
    }
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_watcher,
                     [this](const QString& path) { fileChanged(path); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_watcher,
                     [this] { folderChanged(); });
}

bool DatabaseFileWatch::onNetworkFileSystem(const QString& path)
{
    struct statfs info {};
    if (statfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    for (const unsigned long network : kNetworkFileSystems)
        if (type == network)
            return true;
    return false;
}

void DatabaseFileWatch::fileChanged(const QString& path)
{
    // A file deleted or renamed away is dropped by the watcher; one made anew under its name may
    // already be there (the folder's event can come first).
    if (!m_watcher.files().contains(path))
        watchCompanions();
    m_moved();
}

void DatabaseFileWatch::folderChanged()
{
    watchCompanions();
    m_moved();
}

void DatabaseFileWatch::watchCompanions()
{
    const QStringList watched = m_watcher.files();
    for (const QString& path : {m_database, m_database + QStringLiteral("-journal"),
                                m_database + QStringLiteral("-wal")}) {
        struct stat info {};
        const bool exists = stat(QFile::encodeName(path).constData(), &info) == 0;
        const quint64 inode = exists ? quint64(info.st_ino) : 0;
        // inotify follows the file, not its name: a file made anew under the name is another.
        if (exists && watched.contains(path) && m_watchedFiles.value(path) == inode)
            continue;
        if (watched.contains(path))
            m_watcher.removePath(path);
        m_watchedFiles.remove(path);
        if (exists && m_watcher.addPath(path))
            m_watchedFiles.insert(path, inode);
    }
}
