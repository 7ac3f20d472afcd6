#include "TADOConnection.h"

#include "EngineMessages.h"
#include "EngineRowWriter.h"
#include "LikeFunction.h"
#include "TADOQuery.h"
#include "UserAction.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace {

// A second copy of the program that is writing is waited for this long before a save fails.
constexpr int busyTimeoutMs = 3000;

QString unquoted(const QString& value)
{
    if (value.size() >= 2
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

void run(sqlite3* db, const char* sql)
{
    Statement(db, QString::fromUtf8(sql)).execute();
}

} // namespace

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection()
{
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
        if (part.left(equals).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive)
            == 0)
            return unquoted(part.mid(equals + 1).trimmed());
    }
    return QString();
}

void TADOConnection::open()
{
    if (m_db)
        return;
    const QString source = dataSource();
    if (source.isEmpty())
        throw EngineMessages::ownError(
            QStringLiteral("В строке подключения не указан файл базы данных (Data Source)"));
    const QString path = QFileInfo(source).absoluteFilePath();

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    // Whatever fails from here on leaves the connection closed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw EngineMessages::openError(path, rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, &TADOConnection::waitWhileBusy, this);

    // SQLite reads the file only now: a file that is not a database fails here, not later.
    try {
        run(db, "SELECT count(*) FROM sqlite_schema");
    } catch (const EEngineError& error) {
        if (error.code() == SQLITE_NOTADB)
            throw EngineMessages::openError(path, error.extendedCode());
        throw;
    }
    if (QFileInfo(path).size() == 0)
        throw EngineMessages::emptyFileError(path);
    if (sqlite3_db_readonly(db, "main") == 1)
        throw EngineMessages::readOnlyError(path);

    run(db, "PRAGMA foreign_keys = ON");
    run(db, "PRAGMA synchronous = FULL");
    if (const int likeRc = LikeFunction::install(db); likeRc != SQLITE_OK)
        throw EngineMessages::lastError(db, likeRc);
    m_db = guard.release();
}

void TADOConnection::close()
{
    // A statement still alive keeps the engine's handle until it is finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Statement TADOConnection::prepare(const QString& sql)
{
    open();
    return Statement(m_db, sql);
}

EngineRowWriter TADOConnection::rowWriter(const std::vector<ColumnInfo>& columns,
                                          const std::vector<JoinLink>& links)
{
    open();
    return EngineRowWriter(m_db, columns, links);
}

qint64 TADOConnection::insertRow(const std::vector<ColumnInfo>& columns, const RowValues& values,
                                 const std::vector<JoinLink>& links)
{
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
    for (TADOQuery* query : std::vector<TADOQuery*>(m_queries))
        if (query != origin)
            query->storedRowsChanged(changes, false);
}

int TADOConnection::waitWhileBusy(void* connection, int)
{
    auto* self = static_cast<TADOConnection*>(connection);
    if (self->m_waitAction != UserAction::current()) {
        self->m_waitAction = UserAction::current();
        self->m_waitedMs = 0;
    }
    constexpr int stepMs = 10;
    if (self->m_noWait || self->m_waitedMs >= busyTimeoutMs)
        return 0;
    self->m_waitedMs += sqlite3_sleep(stepMs);
    return 1;
}
