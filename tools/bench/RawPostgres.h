#pragma once
// The baseline on a server: raw libpq connecting, running a statement with its parameters and
// copying every value out into a flat array (RawRows), as cheaply as the C API allows.

#include "RawRows.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>

struct pg_conn;

class RawPostgres {
public:
    explicit RawPostgres(const QString& conninfo);
    ~RawPostgres();
    RawPostgres(const RawPostgres&) = delete;
    RawPostgres& operator=(const RawPostgres&) = delete;

    // Runs `sql` (PostgreSQL's own text, "$1" parameters) and copies each value into `out` (into
    // rows of its own, freed on return, without one), integers and reals parsed from the
    // server's text; returns the rows copied.
    size_t fetch(const QString& sql, const QVariantList& values = {}, RawRows* out = nullptr);
    // Runs a statement that returns no rows, parsed on its first run under a name of its own and
    // run by that name after, as the program sends its writes; returns the rows changed.
    int execute(const QString& sql, const QVariantList& values);

private:
    pg_conn* m_conn = nullptr;
    QHash<QString, QByteArray> m_named; // the statements parsed so far, by their text
};
