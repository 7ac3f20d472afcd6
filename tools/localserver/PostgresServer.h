#pragma once
// A throwaway PostgreSQL cluster of the program's own (a test program, the benchmark): made with
// initdb in a temporary folder, listening on a Unix socket in that folder and on no TCP port,
// started on first use and stopped when the program ends. As root (CI) the server runs as the
// unprivileged "postgres" (or "nobody") user, who owns the folder; otherwise as the user running
// the tests. Logins: every role is trusted on the socket, except "secretary", who must give a
// password. Every helper throws std::runtime_error with the server's text when something fails.

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <sys/types.h>
#include <vector>

class PostgresServer {
public:
    // The program's server, started on the first call.
    static PostgresServer& shared();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    QString socketFolder() const { return m_dir.path(); }
    // A libpq connection string for `database` as `user` over the socket.
    QString conninfo(const QString& database,
                     const QString& user = QStringLiteral("postgres")) const;
    // Makes a new empty UTF-8 database with a name not used before; returns the name.
    QString createDatabase();
    // Runs `sql` (one or more statements, no parameters) in `database` as the superuser.
    void exec(const QString& database, const QString& sql) const;

    // Stops the server (fast: connections are ended) and starts it again, as an administrator's
    // restart would.
    void restart();
    void stop();
    // Stops the server at once, as a crash would: no connection is ended in order.
    void crash();
    bool running() const { return m_running; }
    void start();

private:
    PostgresServer();
    void runTool(const QString& tool, const QStringList& arguments) const;
    void writeSettings() const;

    QTemporaryDir m_dir;
    QString m_binDir;
    QString m_dataDir;
    uid_t m_uid;
    gid_t m_gid;
    int m_databases = 0;
    bool m_running = false;
};
