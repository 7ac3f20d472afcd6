#pragma once
// A new file written beside its target under a temporary name and put in the target's place in
// one step (rename) only when it is whole, so the target holds either its older contents or the
// whole new file, never a part. Every write, the sync to disk, the close, the rename and the sync
// of the folder are checked. The temporary file is removed unless it replaced the target.

#include "Exception.h"

#include <QByteArray>
#include <QString>

// A file operation that the operating system refused; the message is its reason in the user's
// words (SystemReason), for the caller to put after the file's name.
class EFileError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EFileError"); }
};

class ReplacingFile {
public:
    // Makes the temporary file in the target's folder. Throws EFileError.
    explicit ReplacingFile(const QString& absoluteTarget);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    QString temporaryPath() const;
    // Throws EFileError.
    void write(const QByteArray& bytes);
    // Closes the temporary file, synced when something was written to it; for a file that
    // another library then writes by its name and syncs itself. Throws EFileError.
    void close();
    // Closes the file if still open, renames it over the target and syncs the folder. Throws
    // EFileError.
    void replaceTarget();

private:
    QByteArray m_target;
    QByteArray m_temporary;
    int m_descriptor = -1;
    bool m_written = false;
    bool m_replaced = false;
};
