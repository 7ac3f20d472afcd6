/*
 * Holds at most one open engine and sends reads and row writes to it. open() picks PostgreSQL when
 * the settings ask for it, else the SQLite file of the connection string, and does nothing while
 * an engine exists, so prepare() and rowWriter() can call it each time. Attached queries are kept
 * as plain pointers, used to pass on row changes and to cut their link when the connection is
 * destroyed.
 */
#include "TADOConnection.h"

#include "DatabaseSettings.h"
#include "EngineMessages.h"
#include "EngineRowWriter.h"
#include "PostgresEngine.h"
#include "SqliteEngine.h"
#include "TADOQuery.h"
#include "UserAction.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// A second copy of the program that is writing is waited for this long before a save fails.
constexpr int busyTimeoutMs = 3000;

QString unquoted(const QString& value)
{
    // At least two characters, so that a lone quote is not taken for a pair: a quoted a.db has 6
    // characters and yields the middle 4.
    if (value.size() >= 2
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection()
{
    // A query may outlive the connection, so its pointer is cleared before the connection is gone.
    for (TADOQuery* query : m_queries)
        query->Connection = nullptr;
    close();
}

void TADOConnection::loaded()
{
    if (StoredConnected)
        open();
}

QString TADOConnection::dataSource() const
{
    for (const QString& part : ConnectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // Split at the first equals sign only, so Data Source=a=b.db gives a=b.db; the first
        // matching part wins.
        if (part.left(equals).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive)
            == 0)
            return unquoted(part.mid(equals + 1).trimmed());
    }
    return QString();
}

void TADOConnection::open()
{
    if (m_engine)
        return;
    const DatabaseSettings settings = DatabaseSettings::read(QDir::currentPath());
    if (settings.usesPostgresql()) {
        // Assigned once the engine is fully made: if its constructor throws, m_engine stays null
        // and the connection counts as closed.
        m_engine = std::make_unique<PostgresEngine>(settings.postgresql());
        m_serverConnection = settings.postgresql();
        return;
    }
    const QString source = dataSource();
    if (source.isEmpty())
        throw EngineMessages::ownError(
            QStringLiteral("В строке подключения не указан файл базы данных (Data Source)"));
    m_engine = std::make_unique<SqliteEngine>(QFileInfo(source).absoluteFilePath(),
                                              &TADOConnection::waitWhileBusy, this);
}

void TADOConnection::close()
{
    m_engine.reset();
    m_serverConnection.clear();
}

std::unique_ptr<EngineStatement> TADOConnection::prepare(const QString& sql)
{
    open();
    return m_engine->prepare(sql);
}

EngineRowWriter TADOConnection::rowWriter(const std::vector<ColumnInfo>& columns,
                                          const std::vector<JoinLink>& links)
{
    open();
    return EngineRowWriter(*m_engine, columns, links);
}

qint64 TADOConnection::insertRow(const std::vector<ColumnInfo>& columns, const RowValues& values,
                                 const std::vector<JoinLink>& links)
{
    // A new row has no stored original, so a blank row of the same width takes its place.
    return rowWriter(columns, links).insert(RowValues(values.size()), values);
}

void TADOConnection::updateRow(const std::vector<ColumnInfo>& columns, const RowValues& original,
                               const RowValues& current, const std::vector<JoinLink>& links)
{
    rowWriter(columns, links).update(original, current);
}

void TADOConnection::deleteRow(const std::vector<ColumnInfo>& columns, const RowValues& original,
                               const std::vector<RowReference>& references)
{
    rowWriter(columns).remove(original, references);
}

void TADOConnection::attach(TADOQuery* query)
{
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end())
        m_queries.push_back(query);
}

void TADOConnection::detach(TADOQuery* query)
{
    std::erase(m_queries, query);
}

void TADOConnection::announce(const std::vector<StoredRowChange>& changes, const TADOQuery* origin)
{
    if (changes.empty())
        return;
    // Walks a copy of the list, so a query that attaches or detaches while being told does not
    // invalidate the loop.
    for (TADOQuery* query : std::vector<TADOQuery*>(m_queries))
        if (query != origin)
            query->storedRowsChanged(changes, false);
}

int TADOConnection::waitWhileBusy(void* connection, int)
{
    auto* self = static_cast<TADOConnection*>(connection);
    // A new user action gets a fresh allowance; further waits within the same action keep drawing
    // on what is left.
    if (self->m_waitAction != UserAction::current()) {
        self->m_waitAction = UserAction::current();
        self->m_waitedMs = 0;
    }
    constexpr int stepMs = 10;
    // Zero tells SQLite to stop retrying, and the statement then fails as busy; any other value
    // makes it try again.
    if (self->m_noWait || self->m_waitedMs >= busyTimeoutMs)
        return 0;
    // Adds up the time sqlite3_sleep reports, not the time on the clock: at 10 ms a step, 300
    // steps use up the 3000 ms.
    self->m_waitedMs += sqlite3_sleep(stepMs);
    return 1;
}
