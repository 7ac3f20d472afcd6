#pragma once
// Others' changes to a database file: SQLite's data_version of the open connection, read on a
// short timer while the event loop runs (and at once when asked), changes when another
// connection has committed. One prepared statement on the connection already open, so a check
// while nothing changes costs a file lock and a read of the file's header. It cannot tell which
// rows changed: it tells that something did.

#include "OthersChange.h"

#include <memory>
#include <optional>

struct sqlite3;
class BusyWait;
class QObject;
class QTimer;
class SqliteStatement;

class SqliteChangeFeed {
public:
    static constexpr int intervalMs = 300;

    // `busyWait`, when given, is turned off during a check: a file another program is writing
    // is looked at again on the next tick, never waited for.
    SqliteChangeFeed(sqlite3* db, BusyWait* busyWait);
    ~SqliteChangeFeed();
    SqliteChangeFeed(const SqliteChangeFeed&) = delete;
    SqliteChangeFeed& operator=(const SqliteChangeFeed&) = delete;

    // Starts the timer for `listener`; an empty one stops it.
    void setListener(OthersChangeListener listener);
    // Looks from the event loop, as soon as it runs, whether the file changed.
    void checkSoon();

private:
    void check();
    // The version now; none while another program keeps the file from being read.
    std::optional<qint64> readVersion();

    sqlite3* m_db;
    BusyWait* m_busyWait;
    std::unique_ptr<SqliteStatement> m_version;
    std::optional<qint64> m_seen;
    std::unique_ptr<QObject> m_context; // owns the timer; pending checks go with it
    QTimer* m_timer = nullptr;
    OthersChangeListener m_listener;
};
