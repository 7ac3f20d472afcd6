#pragma once
// The embedded engine: one SQLite database file, opened read-write (never created) and checked
// at once to be a database, with foreign keys on, full synchronous writes, the Unicode LIKE and the
// collation RUSSIAN.
// Tools that must never change the file open it read-only instead; the whole-database work makes
// new files through it.

#include "BusyWait.h"
#include "Engine.h"
#include "SqliteChangeFeed.h"

#include <functional>
#include <memory>

class CopyProgress;
struct sqlite3;

class SqliteEngine : public Engine {
public:
    // Opens `absolutePath`; `busyWait` decides how long another writer is waited for. Throws
    // EEngineError with a clear message when the file cannot serve.
    SqliteEngine(const QString& absolutePath, BusyWait& busyWait);
    // Opens `absolutePath` for reading only; a writer in another program is waited for a few
    // seconds. Throws EEngineError as above when the file is missing or not a database.
    static std::unique_ptr<SqliteEngine> openReadOnly(const QString& absolutePath);
    // The same with SQLite's busy handler `waitWhileBusy` (called with `context`) deciding how
    // long a writer is waited for, from the first read of the file on.
    static std::unique_ptr<SqliteEngine>
    openReadOnly(const QString& absolutePath, int (*waitWhileBusy)(void*, int), void* context);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    bool inTransaction() override;
    void begin() override;
    void commit() override;
    void rollBack() noexcept override;
    // The file is written in this process: a commit's answer is never lost.
    bool commitCanBeLost() const override { return false; }
    QString lostTransaction() const override { return QString(); }
    bool committed(const QString&) override { return false; }
    void beginCommittingWithNextStatement() override { begin(); }
    QString lostSession() const override { return QString(); }
    bool stored(const LostWrite&) override { return false; }
    EEngineError missingParentError(const EEngineError& error, const QString& table,
                                    const QStringList& columns,
                                    const QVariantList& values) override;
    EEngineError referencedRowError(const EEngineError& error, const QString& table) override;
    std::unique_ptr<EngineSnapshot> snapshot() override;
    // Another program's commit shows in the file's data_version (see SqliteChangeFeed).
    bool followsOthersChanges() override { return true; }
    void setOthersChangeListener(OthersChangeListener listener) override;
    void checkOthersChanges() override;
    // FNV-1a over every value of every row, in the table's stored order.
    std::optional<quint64> tableFingerprint(const QString& table) override;
    QString location() const override;

    // The database file's absolute path.
    QString filePath() const;
    // SQLite's own handle, for the other parts of this engine.
    sqlite3* handle() const { return m_db; }
    // Closes the file now; false, and the engine still open, while a statement keeps it busy.
    bool close() noexcept;
    // Runs statements that return no rows, separated by semicolons.
    void executeScript(const QString& sql);
    // The key of the row that the last INSERT made.
    qint64 lastInsertKey() const;

    // A new database file at `target` holding what `fill` writes into the new, empty file: written
    // under a temporary name beside `target` and renamed over it only when complete, so a failed
    // copy never leaves a half-written file under the target's name nor spoils an older file of
    // that name. Throws EEngineError naming the target on any failure, also one `fill` throws.
    static void writeNewFile(const QString& target, const std::function<void(SqliteEngine&)>& fill);
    // Copies the database file `source`, opened for reading only on a connection of the copy's
    // own, into `target` as writeNewFile() writes a file, a step at a time, reporting to
    // `progress` when given; may run in any thread. An abandoned copy throws EAbort.
    static void copyFile(const QString& source, const QString& target,
                         CopyProgress* progress = nullptr);
    // Opens the database file `absolutePath` read-write, making it when it is missing; a file just
    // made holds no database yet, so it is not checked as an existing one is.
    static std::unique_ptr<SqliteEngine> create(const QString& absolutePath);
    // Why the file `absolutePath` cannot be opened, explained from the file itself.
    static EEngineError cannotOpenError(const QString& absolutePath);
    // A database held in memory only, gone when the engine is destroyed.
    static std::unique_ptr<SqliteEngine> inMemory();

private:
    enum class Access { ReadWrite, ReadOnly, Create };
    // SQLite's busy handler and its argument; none: a few seconds' timeout.
    struct BusyHandler {
        int (*wait)(void*, int) = nullptr;
        void* context = nullptr;
    };
    SqliteEngine(const QString& absolutePath, Access access, BusyHandler busyHandler);
    // SQLite's busy handler: waits in short steps while the policy allows.
    static int waitWhileBusy(void* busyWait, int attempt);

    sqlite3* m_db = nullptr;
    BusyWait* m_busyWait = nullptr;
    std::unique_ptr<SqliteChangeFeed> m_changeFeed; // made when first listened to
};
