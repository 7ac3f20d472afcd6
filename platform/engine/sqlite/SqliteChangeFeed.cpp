/*
 * Tells a listener that another connection has committed to the database, by comparing
 * data_version with the value last seen. File events, timers and checkSoon() all end in check(),
 * which reports a difference once and asks for another look when it could not read. Everything
 * runs from the event loop, so the feed is silent while the loop is not running.
 */
#include "SqliteChangeFeed.h"

#include "BusyWait.h"
#include "DatabaseFileWatch.h"
#include "EngineError.h"
#include "SqliteStatement.h"

#include <QObject>
#include <QTimer>
#include <sqlite3.h>

SqliteChangeFeed::SqliteChangeFeed(sqlite3* db, const QString& databasePath, BusyWait* busyWait)
    : m_db(db), m_path(databasePath), m_busyWait(busyWait)
{}

SqliteChangeFeed::~SqliteChangeFeed() = default;

void SqliteChangeFeed::setListener(OthersChangeListener listener)
{
    m_listener = std::move(listener);
    if (!m_listener) {
        m_watch.reset();
        m_context.reset();
        // The timer died with its owner m_context, so the pointer must not outlive it.
        m_again = nullptr;
        m_checkPending = false;
        return;
    }
    if (!m_version)
        m_version = std::make_unique<SqliteStatement>(m_db, QStringLiteral("PRAGMA data_version"));
    // The baseline: commits made before this point are not reported. If this read fails, the first
    // one that succeeds counts as a change.
    m_seen = readVersion();
    if (m_context)
        return;
    m_context = std::make_unique<QObject>();
    m_again = new QTimer(m_context.get());
    m_again->setSingleShot(true);
    m_again->setInterval(intervalMs);
    QObject::connect(m_again, &QTimer::timeout, m_context.get(), [this] {
        if (!check())
            m_again->start();
    });
    if (!m_path.isEmpty())
        m_watch = std::make_unique<DatabaseFileWatch>(m_path, [this] { fileMoved(); });
    if (m_watch && m_watch->watching())
        return;
    // Only where the file system does not tell of writes: a look on a timer.
    auto* poll = new QTimer(m_context.get());
    poll->setInterval(intervalMs);
    QObject::connect(poll, &QTimer::timeout, m_context.get(), [this] { check(); });
    poll->start();
}

void SqliteChangeFeed::checkSoon()
{
    if (!m_context || m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        m_checkPending = false;
        if (!check())
            m_again->start();
    });
}

void SqliteChangeFeed::fileMoved()
{
    // Many events of one commit are folded into one look, and one more a moment after the last.
    checkSoon();
    // Starting a running timer begins its interval again, so it fires 300 ms after the last event.
    m_again->start();
}

bool SqliteChangeFeed::check()
{
    if (!m_listener)
        return true;
    // Inside a write of this program's own (a box shown while it waits) nothing is looked at.
    if (!sqlite3_get_autocommit(m_db))
        return false;
    const std::optional<qint64> version = readVersion();
    if (!version)
        return false;
    if (version == m_seen)
        return true;
    // Stored before the call, so a look made from inside the listener does not report the same
    // version again.
    m_seen = version;
    // A copy, because the listener may replace or clear m_listener while it runs.
    const OthersChangeListener listener = m_listener;
    listener({OthersChange{}});
    return true;
}

std::optional<qint64> SqliteChangeFeed::readVersion()
{
    std::optional<BusyWait::Off> noWait;
    if (m_busyWait)
        noWait.emplace(*m_busyWait);
    try {
        const std::vector<RowValues> rows = m_version->fetchAll();
        if (rows.empty() || rows.front().empty())
            return std::nullopt;
        return rows.front().front().toLongLong();
    } catch (const EEngineError&) {
        // Ends the failed run so that the same prepared statement can be used at the next look.
        m_version->reset();
        return std::nullopt;
    }
}
