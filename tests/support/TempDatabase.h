#pragma once
// A fresh database file made from the real schema in a temporary folder, for one test, with a
// second raw SQLite connection on it that arranges rows and reads them back as another program
// would. The second connection leaves foreign keys unchecked (SQLite's default), so a test can
// store rows that the program itself would refuse. Every helper throws std::runtime_error with
// SQLite's text when a statement fails.

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <vector>

struct sqlite3;

class TempDatabase {
public:
    enum class Schema {
        ours, // the program's own schema: declared references, indexes
        bare, // the three tables and their columns alone: no declared references, no indexes
    };

    explicit TempDatabase(Schema schema = Schema::ours,
                          const QString& fileName = QStringLiteral("db.mdb"));
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    // The temporary folder, removed with the fixture; a test may make it the working directory.
    QString folder() const { return m_dir.path(); }
    // The database file's absolute path.
    QString path() const { return m_path; }
    // The program's connection string with "Data Source" set to path().
    QString connectionString() const;

    // Runs one statement with `values` bound to its "?" in order, or, without values, any
    // number of statements separated by ";".
    void exec(const QString& sql, const QVariantList& values = {}) const;
    // Runs one INSERT and returns the new row's rowid (the key of an autoincrement table).
    qint64 insert(const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row; an invalid QVariant when there is no row or it is NULL.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    // Every row: NULL an invalid QVariant, integers qint64, text QString, reals double.
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& values = {}) const;

    // The second connection itself, e.g. to hold a write lock from another thread.
    sqlite3* handle() const { return m_db; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_db = nullptr;
};
