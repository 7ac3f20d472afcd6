#include "SqliteChangeFeed.h"

#include "BusyWait.h"
#include "EngineError.h"
#include "SqliteStatement.h"

#include <QObject>
#include <QTimer>
#include <sqlite3.h>

SqliteChangeFeed::SqliteChangeFeed(sqlite3* db, BusyWait* busyWait) : m_db(db), m_busyWait(busyWait)
{}

SqliteChangeFeed::~SqliteChangeFeed() = default;

void SqliteChangeFeed::setListener(OthersChangeListener listener)
{
    m_listener = std::move(listener);
    if (!m_listener) {
        m_context.reset();
        m_timer = nullptr;
        return;
    }
    if (!m_version)
        m_version = std::make_unique<SqliteStatement>(m_db, QStringLiteral("PRAGMA data_version"));
    m_seen = readVersion();
    if (!m_context) {
        m_context = std::make_unique<QObject>();
        m_timer = new QTimer(m_context.get());
        m_timer->setInterval(intervalMs);
        QObject::connect(m_timer, &QTimer::timeout, m_context.get(), [this] { check(); });
        m_timer->start();
    }
}

void SqliteChangeFeed::checkSoon()
{
    if (m_context)
        QTimer::singleShot(0, m_context.get(), [this] { check(); });
}

void SqliteChangeFeed::check()
{
    // Inside a write of this program's own (a box shown while it waits) nothing is looked at.
    if (!m_listener || !sqlite3_get_autocommit(m_db))
        return;
    const std::optional<qint64> version = readVersion();
    if (!version || version == m_seen)
        return;
    m_seen = version;
    const OthersChangeListener listener = m_listener;
    listener({OthersChange{}});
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
        m_version->reset();
        return std::nullopt;
    }
}
