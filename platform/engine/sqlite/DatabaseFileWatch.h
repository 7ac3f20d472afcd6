#pragma once
// Wakes the change feed of a database file when the file system says it moved: the file, its
// rollback journal (`-journal`), its write-ahead log (`-wal`) and its folder are watched
// (inotify), so that nothing runs while nothing is written. A companion file deleted, made
// anew or renamed over is watched again as soon as its folder changes. Another machine's writes
// to a file on a network file system (NFS, SMB, sshfs and other FUSE mounts) never reach this
// machine's inotify: there, and where the watch cannot be set, watching() is false and the feed
// looks on a timer instead.

#include <QFileSystemWatcher>
#include <QHash>
#include <QString>
#include <functional>

class DatabaseFileWatch {
public:
    // Watches `databasePath` (absolute); `moved` is called from the event loop on each event.
    DatabaseFileWatch(const QString& databasePath, std::function<void()> moved);

    // Whether the file system tells of every write to the file.
    bool watching() const { return m_watching; }

    // Whether the folder `path` lies on a file system whose writes from other machines this
    // machine's inotify does not see.
    static bool onNetworkFileSystem(const QString& path);

private:
    // Watches each companion that exists and is not watched under its present identity.
    void watchCompanions();
    void fileChanged(const QString& path);
    void folderChanged();

    QFileSystemWatcher m_watcher;
    QString m_database;
    QString m_folder;
    QHash<QString, quint64> m_watchedFiles; // path -> the inode watched under it
    std::function<void()> m_moved;
    bool m_watching = false;
};
