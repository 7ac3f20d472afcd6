#pragma once
// The optional settings file "tarvelo.conf" in the working folder (INI): its [database] group's
// key "postgresql" names a PostgreSQL database (a libpq connection string, a URI or
// "service=NAME") that the program works on instead of its database file. The file never holds
// a password: one given there is refused, and libpq's password file supplies it instead.

#include "Exception.h"

#include <QString>

class DatabaseSettings {
public:
    // Reads `folder`/tarvelo.conf; no file, or no key, means the embedded database file.
    // Throws EDatabaseError when the file cannot be read or names a password.
    static DatabaseSettings read(const QString& folder);

    bool usesPostgresql() const { return !m_postgresql.isEmpty(); }
    // The connection string as written in the file.
    const QString& postgresql() const { return m_postgresql; }

    static QString fileName() { return QStringLiteral("tarvelo.conf"); }
    // The section and the key, in this letter case, that name the server.
    static QString section() { return QStringLiteral("database"); }
    static QString postgresqlKey() { return QStringLiteral("postgresql"); }

private:
    QString m_postgresql;
};
