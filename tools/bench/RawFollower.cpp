/*
 * Follows one teacher's load rows on a thread of its own and notes when each key was first read.
 * follow asks the source whether another connection committed something and, if so, reRead fetches
 * the keys and stamps the new ones; seenAt lets another thread wait for a key. The two Source
 * classes hide how a change is learned, by comparing versions on a file and by notifications on a
 * server. The source is used by the constructor and then by the follower's thread alone, while the
 * map of times is shared under the mutex.
 */
#include "RawFollower.h"

#include "DatabaseSettings.h"
#include "PostgresNotifications.h"
#include "PostgresSqlText.h"

#include <cstdio>
#include <libpq-fe.h>
#include <poll.h>
#include <stdexcept>

// One connection that says when there may be something new and reads the load rows.
class RawFollower::Source {
public:
    virtual ~Source() = default;
    // Blocks at most about `pollMs`; true when another connection has committed a change.
    virtual bool waitForChange(int pollMs) = 0;
    virtual std::set<qint64> keys(const LoadTarget& target) = 0;
};

namespace {

std::set<qint64> firstColumn(const RawRows& rows)
{
    std::set<qint64> keys;
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows.kind(row, 0) == RawRows::Kind::integer)
            keys.insert(rows.integer(row, 0));
    return keys;
}

class FileSource : public RawFollower::Source {
public:
    // The starting version is taken here, so the first wait reports only what was committed after
    // that.
    explicit FileSource(const QString& file) : m_raw(file) { m_version = version(); }

    bool waitForChange(int pollMs) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
        const long long now = version();
        // SQLite changes data_version on a connection only for commits made by other connections,
        // so a difference from the last value means news; several commits within one pollMs give a
        // single true.
        const bool changed = now != m_version;
        m_version = now;
        return changed;
    }
    std::set<qint64> keys(const LoadTarget& target) override
    {
        RawRows rows;
        m_raw.fetch(loadRowsStatement(target), loadRowsValues(target), &rows);
        return firstColumn(rows);
    }

private:
    long long version()
    {
        RawRows rows;
        m_raw.fetch(QStringLiteral("PRAGMA data_version"), {}, &rows);
        return rows.integer(0, 0);
    }

    RawSqlite m_raw;
    long long m_version = 0;
};

class ServerSource : public RawFollower::Source {
public:
    explicit ServerSource(const QString& conninfo)
        : m_conn(PQconnectdb(conninfo.toUtf8().constData()), PQfinish)
    {
        if (PQstatus(m_conn.get()) != CONNECTION_OK)
            throw std::runtime_error(std::string("raw listener: ") + PQerrorMessage(m_conn.get()));
        PQsetClientEncoding(m_conn.get(), "UTF8");
        // A channel name cannot be a query parameter, so it is joined into the text.
        run(QByteArray("LISTEN ") + PostgresNotifications::channel, {});
    }

    bool waitForChange(int pollMs) override
    {
        pollfd socket{PQsocket(m_conn.get()), POLLIN, 0};
        if (::poll(&socket, 1, pollMs) <= 0)
            return false;
        PQconsumeInput(m_conn.get());
        bool told = false;
        // Takes out all waiting notices, so a burst of them leads to one re-read and not one each.
        while (PGnotify* notice = PQnotifies(m_conn.get())) {
            told = true;
            PQfreemem(notice);
        }
        return told;
    }
    std::set<qint64> keys(const LoadTarget& target) override
    {
        std::vector<QByteArray> values;
        for (const QVariant& value : loadRowsValues(target))
            values.push_back(value.toString().toUtf8());
        const Result result =
            run(PostgresSqlText::translate(loadRowsStatement(target)).text.toUtf8(), values);
        std::set<qint64> keys;
        // Values come as text, since the last argument of PQexecParams in run is 0, hence the
        // conversion.
        for (int row = 0; row < PQntuples(result.get()); ++row)
            keys.insert(std::strtoll(PQgetvalue(result.get(), row, 0), nullptr, 10));
        return keys;
    }

private:
    using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

    Result run(const QByteArray& sql, const std::vector<QByteArray>& values)
    {
        // These pointers reach into `values`, which must live until the call returns.
        std::vector<const char*> texts;
        for (const QByteArray& value : values)
            texts.push_back(value.constData());
        Result result(PQexecParams(m_conn.get(), sql.constData(), int(texts.size()), nullptr,
                                   texts.data(), nullptr, nullptr, 0),
                      PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            throw std::runtime_error(std::string("raw listener: ") + PQerrorMessage(m_conn.get()));
        return result;
    }

    // One connection listens and reads, as the program's does.
    std::unique_ptr<PGconn, void (*)(PGconn*)> m_conn;
};

} // namespace

RawFollower::RawFollower(const QString& folder, const LoadTarget& target, int pollMs)
    : m_target(target), m_pollMs(pollMs)
{
    const DatabaseSettings settings = DatabaseSettings::read(folder);
    if (settings.usesPostgresql())
        m_source = std::make_unique<ServerSource>(settings.postgresql());
    else
        m_source = std::make_unique<FileSource>(folder + QStringLiteral("/db.mdb"));
    m_thread = std::thread([this] { follow(); });
}

RawFollower::~RawFollower()
{
    // The thread looks at the flag only between waits, so the join can take about one pollMs, plus
    // a re-read under way.
    m_stop = true;
    m_thread.join();
}

void RawFollower::follow()
{
    try {
        while (!m_stop)
            if (m_source->waitForChange(m_pollMs))
                reRead();
    } catch (const std::exception& error) {
        // An exception must not leave the thread. After one, no more rows are noted, and seenAt
        // times out for new keys.
        std::fprintf(stderr, "bench: a raw follower stopped: %s\n", error.what());
    }
}

void RawFollower::reRead()
{
    const std::set<qint64> keys = m_source->keys(m_target);
    // Stamped after the rows have arrived, so the re-read itself counts into the time; emplace
    // then keeps a key's first stamp.
    const Time now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        for (const qint64 key : keys)
            m_firstSeen.emplace(key, now);
    }
    ++m_reReads;
    m_changed.notify_all();
}

std::optional<RawFollower::Time> RawFollower::seenAt(qint64 key, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [&] { return m_firstSeen.count(key) > 0; }))
        return std::nullopt;
    return m_firstSeen.at(key);
}
