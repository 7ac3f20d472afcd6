#pragma once
// A fresh database on the test program's PostgreSQL server, made from the real PostgreSQL
// schema, with a raw libpq connection of its own that arranges rows and reads them back as
// another program would, also across a restart of the server. Statements take "$1", "$2", ...
// for `values`. Every helper throws
// std::runtime_error with the server's text when a statement fails.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

class TempServerDatabase {
public:
    // `withSchema` false leaves the database empty.
    explicit TempServerDatabase(bool withSchema = true);
    ~TempServerDatabase();
    TempServerDatabase(const TempServerDatabase&) = delete;
    TempServerDatabase& operator=(const TempServerDatabase&) = delete;

    const QString& name() const { return m_name; }
    // A libpq connection string for this database as `user` over the server's socket.
    QString conninfo(const QString& user = QStringLiteral("postgres")) const;

    // Runs one statement with `values`, or, without values, any number of statements.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    // Runs one INSERT ... RETURNING of one value and returns it.
    qint64 insert(const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row; an invalid QVariant when there is no row or it is NULL.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Every row: NULL an invalid QVariant, integers qint64, everything else QString.
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& values = {}) const;

private:
    // After a restart of the server the connection is made anew, once, for the statement that
    // found it broken (`failed`: the statement never reached the server).
    bool reconnected(const pg_result* failed) const;

    struct Finisher {
        void operator()(pg_conn* conn) const;
    };
    QString m_name;
    std::unique_ptr<pg_conn, Finisher> m_conn;
};
