#pragma once
// Whether a list of one table still holds what is stored, told without reading the list: the
// table's fingerprint (Engine::tableFingerprint) taken just before the list was last read, and
// the fingerprint now. Where the engine has none, or it could not be read, the list counts as
// changed.

#include "TADOConnection.h"

#include <QString>
#include <optional>

class ListFingerprint {
public:
    ListFingerprint(TADOConnection& connection, QString table);

    // Just before the list is read whole.
    void noteRead() noexcept;
    // The list's last read failed: the rows it holds are older than the note.
    void forget() { m_atRead.reset(); }
    // True only when the table is as it was at the list's last read.
    bool unchanged() noexcept;

private:
    std::optional<quint64> now() noexcept;

    TADOConnection& m_connection;
    QString m_table;
    std::optional<quint64> m_atRead;
};
