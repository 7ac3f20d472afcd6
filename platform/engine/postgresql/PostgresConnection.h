#pragma once
// A connection to a PostgreSQL server through libpq, made from a connection string, a URI or
// "service=NAME" (pg_service.conf). The password never passes through here: libpq takes it from
// its password file or its other standard means. A connection that the server has dropped (a
// restart) is made anew before the next statement. Not thread-safe; one GUI thread uses it.

#include "PostgresCatalog.h"

#include <QString>
#include <memory>

struct pg_conn;

class PostgresConnection {
public:
    explicit PostgresConnection(QString conninfo);
    // Whether libpq would find a password in the connection string itself.
    static bool namesPassword(const QString& conninfo);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Connects; throws EEngineError naming the server and the reason, and stays closed then.
    void open();
    void close();
    bool connected() const { return m_conn != nullptr; }

    // The live connection: opened when closed, made anew when the server dropped it. Throws
    // EEngineError when the server cannot be reached.
    pg_conn* handle();
    // The connection as it is, without opening or checking it; null when closed.
    pg_conn* currentHandle() const { return m_conn.get(); }
    // Runs several statements without parameters at once, e.g. a schema; throws EEngineError.
    void executeScript(const QString& sql);

    // What the server's catalog says of the tables that results come from, cached for as long
    // as the connection lives.
    PostgresCatalog& catalog() { return m_catalog; }

private:
    struct Finisher {
        void operator()(pg_conn* conn) const;
    };
    QString m_conninfo;
    std::unique_ptr<pg_conn, Finisher> m_conn;
    PostgresCatalog m_catalog;
};
