#pragma once
// Others' changes to a database file: SQLite's data_version of the open connection changes when
// another connection has committed. It is read when the file system says the file, its journal
// or its folder moved (DatabaseFileWatch), a moment later once more (a commit may become
// readable just after its last write), and at once when asked; only where the file system
// cannot tell (a network file system) on a short timer while the event loop runs. One prepared
// statement on the connection already open: a check costs a file lock and a read of the file's
// header. It cannot tell which rows changed: it tells that something did.

#include "OthersChange.h"

#include <QString>
#include <memory>
#include <optional>

struct sqlite3;
class BusyWait;
class DatabaseFileWatch;
class QObject;
class QTimer;
class SqliteStatement;

class SqliteChangeFeed {
public:
    static constexpr int intervalMs = 300;

    // Follows the file at `databasePath` (absolute) open on `db`. `busyWait`, when given, is
    // turned off during a check: a file another program is writing is looked at again a moment
    // later, never waited for.
    SqliteChangeFeed(sqlite3* db, const QString& databasePath, BusyWait* busyWait);
    ~SqliteChangeFeed();
    SqliteChangeFeed(const SqliteChangeFeed&) = delete;
    SqliteChangeFeed& operator=(const SqliteChangeFeed&) = delete;

    // Starts following for `listener`; an empty one stops it.
    void setListener(OthersChangeListener listener);
    // Looks from the event loop, as soon as it runs, whether the file changed.
    void checkSoon();

private:
    // Looks now; false when it could not (another program is writing the file, or this one is
    // inside a write of its own), so that it is looked at again a moment later.
    bool check();
    // The version now; none while another program keeps the file from being read.
    std::optional<qint64> readVersion();
    void fileMoved();

    sqlite3* m_db;
    QString m_path;
    BusyWait* m_busyWait;
    std::unique_ptr<SqliteStatement> m_version;
    std::optional<qint64> m_seen;
    std::unique_ptr<QObject> m_context; // owns the timers and the watch's wiring
    std::unique_ptr<DatabaseFileWatch> m_watch;
    QTimer* m_again = nullptr; // the look once more after the file moved
    bool m_checkPending = false;
    OthersChangeListener m_listener;
};
