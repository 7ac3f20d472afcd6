#pragma once
// A file system of a test's own on a temporary folder, for writes that the disk refuses: a tmpfs
// of a few pages, filled to the last byte, or mounted read-only. Mounting needs root, as the
// tests run in continuous integration; elsewhere mounted() is false and whyNot() says why, for
// the test's skip message.

#include <QString>
#include <QTemporaryDir>

class SmallFileSystem {
public:
    enum class State {
        full, // every write of a byte fails with "no space left"
        readOnly, // every new file fails with "read-only file system"
    };

    explicit SmallFileSystem(State state);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    // The mounted folder.
    QString path() const { return m_dir.path(); }
    // Its entries, hidden ones too, apart from what was put there to fill it.
    QStringList entries() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};
