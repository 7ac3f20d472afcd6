/*
 * Owns the engine and opens it on demand: prepare() and rowWriter() connect first, while the
 * queries about state answer for a closed connection without opening it. News from other
 * connections enters through othersChanged(), which splits it into row changes and reach changes
 * and emits each as its own signal. Changes made through this connection go by announce() straight
 * to the attached queries. The connection itself remembers since when the lists may be out of
 * date, because the engine's own mark can be gone once its server is back.
 */
#include "TADOConnection.h"

#include "EngineRowWriter.h"
#include "TADOQuery.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

TADOConnection::EngineOpener& engineOpener()
{
    static TADOConnection::EngineOpener opener;
    return opener;
}

// Strips one pair of equal quotes; a lone quote or a mismatched pair stays part of the value.
QString unquoted(const QString& value)
{
    if (value.size() >= 2
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TADOConnection::TADOConnection() = default;

void TADOConnection::setEngineOpener(EngineOpener opener)
{
    engineOpener() = std::move(opener);
}

TADOConnection::~TADOConnection()
{
    // Queries may outlive the connection; with a null pointer their destructors skip detach().
    for (TADOQuery* query : m_queries)
        query->Connection = nullptr;
    // The engine must go before the members do: m_busyWait, handed to it by reference, is declared
    // after m_engine and would otherwise be destroyed first.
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
        // Splitting at the first equals sign lets the path contain others: ` data source =
        // 'a=b.db'` gives a=b.db.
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
    if (m_engine)
        return;
    if (!engineOpener())
        throw EDatabaseError(QStringLiteral("%1: не выбран движок базы данных").arg(name()));
    const QString source = dataSource();
    // A relative path is fixed against the working directory of this moment. If the opener throws,
    // m_engine is still null and a later open() tries again.
    m_engine = engineOpener()(source.isEmpty() ? QString() : QFileInfo(source).absoluteFilePath(),
                              m_busyWait);
    if (FollowOthersChanges && QCoreApplication::instance())
        m_engine->setOthersChangeListener(
            [this](const std::vector<OthersChange>& changes) { othersChanged(changes); });
}

void TADOConnection::othersChanged(const std::vector<OthersChange>& changes)
{
    std::vector<OthersChange> rowChanges;
    std::copy_if(
        changes.begin(), changes.end(), std::back_inserter(rowChanges),
        [](const OthersChange& change) { return change.kind != OthersChange::Kind::reach; });
    // A shorter copy means that at least one reach change was filtered out. The earliest loss is
    // kept: cut off at 10:05 and again at 10:20 without a reading between, the lists are out of
    // date since 10:05.
    if (rowChanges.size() != changes.size()) {
        if (const std::optional<QDateTime> since = m_engine->cutOffSince(); since && !m_unreadSince)
            m_unreadSince = since;
        emit m_othersChanges.reachChanged();
    }
    if (!rowChanges.empty())
        emit m_othersChanges.changed(rowChanges);
}

std::optional<QDateTime> TADOConnection::unseenChangesSince() const
{
    if (m_unreadSince || !m_engine)
        return m_unreadSince;
    return m_engine->cutOffSince();
}

bool TADOConnection::cutOff() const
{
    return m_engine && m_engine->cutOffSince();
}

void TADOConnection::listsReadAgain()
{
    // Lists read while the server is still away prove nothing, so the mark stays until a reading
    // after its return.
    if (!m_unreadSince || cutOff())
        return;
    m_unreadSince.reset();
    emit m_othersChanges.reachChanged();
}

bool TADOConnection::followsOthersChanges() const
{
    return m_engine && FollowOthersChanges && m_engine->followsOthersChanges();
}

QString TADOConnection::location() const
{
    return m_engine ? m_engine->location() : QString();
}

std::optional<quint64> TADOConnection::tableFingerprint(const QString& table)
{
    return m_engine ? m_engine->tableFingerprint(table) : std::nullopt;
}

void TADOConnection::checkOthersChanges()
{
    if (m_engine)
        m_engine->checkOthersChanges();
}

void TADOConnection::close()
{
    // A pending m_readAlong is left alone, since it belongs to the next prepare(), which opens the
    // engine again.
    m_engine.reset();
    m_unreadSince.reset();
}

std::unique_ptr<EngineStatement> TADOConnection::prepare(const QString& sql)
{
    open();
    // The request is cleared before the engine gets it, so it serves one prepare() even if the
    // call throws.
    if (m_readAlong)
        m_engine->readAlong(*std::exchange(m_readAlong, std::nullopt));
    return m_engine->prepare(sql);
}

EngineRowWriter TADOConnection::rowWriter(const std::vector<ColumnInfo>& columns,
                                          const std::vector<JoinLink>& links, RowWriterTexts* texts)
{
    open();
    return EngineRowWriter(*m_engine, columns, links, texts);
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
    // A query attaches at each opening, so a repeat must not make it hear every change twice.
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
    // The loop runs over a copy, because a query told of a change may open another one, which
    // attaches itself and could move the vector's storage.
    for (TADOQuery* query : std::vector<TADOQuery*>(m_queries))
        if (query != origin)
            query->storedRowsChanged(changes, false);
}
