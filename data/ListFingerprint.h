#pragma once
// Whether a list of one table still holds what is stored, told without reading the list: the
// table's fingerprint (Engine::tableFingerprint) taken just before the list was last read, and
// the fingerprint now. Where the engine has none, the list counts as changed.

#include "TADOConnection.h"

#include <QString>
#include <optional>

class ListFingerprint {
public:
    ListFingerprint(TADOConnection& connection, QString table);

    // Just before the list is read whole. Throws what reading the fingerprint throws (another
    // program writing the file): the list cannot be read then either.
    void noteRead();
    // The read after the note failed: the list holds the rows of the read before.
    void readFailed() { m_atRead = m_beforeRead; }
    // True only when the table is as it was at the list's last read.
    bool unchanged() noexcept;

private:
    std::optional<quint64> now();

    TADOConnection& m_connection;
    QString m_table;
    std::optional<quint64> m_atRead;
    std::optional<quint64> m_beforeRead;
};
