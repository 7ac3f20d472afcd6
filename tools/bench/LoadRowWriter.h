#pragma once
// The other user of the live lines: a second connection, raw SQLite on the folder's db.mdb or
// raw libpq on the server its tarvelo.conf names, that commits changes to one teacher's load rows
// (each change its own transaction) and reads back what is stored.

#include "RawPostgres.h"
#include "RawSqlite.h"
#include "Unit2.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The load rows a window shows: one teacher's, of one period.
struct LoadTarget {
    qint64 teacher = 0;
    LoadPeriod period;
};

class LoadRowWriter {
public:
    explicit LoadRowWriter(const QString& folder);

    // Adds a row of the target's teacher and period; returns its key.
    qint64 insert(const LoadTarget& target);
    void setConducted(qint64 key, int conducted);
    void remove(qint64 key);
    // The target's stored rows as (key, conducted), ordered by key; a null conducted is -1.
    std::vector<std::pair<qint64, qint64>> storedRows(const LoadTarget& target);
    // The process id of this connection's server backend; none on a file.
    std::optional<qint64> serverBackendPid();

private:
    // Runs `sql` ("?" parameters) and returns what it fetched.
    RawRows change(const QString& sql, const QVariantList& values);

    std::unique_ptr<RawSqlite> m_file;
    std::unique_ptr<RawPostgres> m_server;
};

// The raw statement that re-reads the target's load rows, as the program's load statement reads
// them ("?" parameters, the key first), and its values.
QString loadRowsStatement(const LoadTarget& target);
QVariantList loadRowsValues(const LoadTarget& target);
