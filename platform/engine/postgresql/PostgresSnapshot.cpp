#include "PostgresSnapshot.h"

#include "PostgresMessages.h"
#include "PostgresStatement.h"

#include <libpq-fe.h>

namespace {

// Rows fetched at once: few enough to hold, many enough that a round trip costs little per row.
constexpr int kBatchRows = 5000;

} // namespace

PostgresSnapshot::PostgresSnapshot(const QString& conninfo) : m_connection(conninfo) {}

PostgresSnapshot::~PostgresSnapshot()
{
    PQfreeCancel(m_cancel);
}

void PostgresSnapshot::begin()
{
    // The session's set-up listens for others' changes, of no use here: a connection kept open
    // between readings would leave them unread on its socket, and the server's queue waiting.
    m_connection.executeScript(QStringLiteral(
        "UNLISTEN *;\nBEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    m_inTransaction = true;
    pg_conn* conn = m_connection.currentHandle();
    if (PQbackendPID(conn) == m_cancelFor)
        return;
    // A new connection: interrupt() cancels on it from now on.
    const std::lock_guard lock(m_cancelMutex);
    PQfreeCancel(m_cancel);
    m_cancel = PQgetCancel(conn);
    m_cancelFor = PQbackendPID(conn);
}

PostgresConnection& PostgresSnapshot::inTransaction()
{
    if (m_interrupted.load())
        throw PostgresMessages::ownError(QStringLiteral("чтение прервано"));
    if (!m_inTransaction) {
        begin();
        // An interrupt that came while connecting found no statement to cancel.
        if (m_interrupted.load())
            throw PostgresMessages::ownError(QStringLiteral("чтение прервано"));
    }
    // handle() makes a dropped connection anew, which would be outside the transaction: the
    // state of the new connection tells.
    if (PQtransactionStatus(m_connection.handle()) != PQTRANS_INTRANS)
        throw PostgresMessages::ownError(
            QStringLiteral("соединение с сервером базы данных прервалось во время чтения"));
    return m_connection;
}

void PostgresSnapshot::forEachRow(const QString& select,
                                  const std::function<void(const RowValues&)>& take)
{
    PostgresStatement(inTransaction(),
                      QStringLiteral("DECLARE snapshot_rows NO SCROLL CURSOR FOR ") + select)
        .execute();
    PostgresStatement fetch(m_connection,
                            QStringLiteral("FETCH FORWARD %1 FROM snapshot_rows").arg(kBatchRows));
    for (;;) {
        inTransaction();
        const std::vector<RowValues> rows = fetch.fetchAll();
        for (const RowValues& row : rows)
            take(row);
        if (rows.size() < size_t(kBatchRows))
            break;
    }
    PostgresStatement(inTransaction(), QStringLiteral("CLOSE snapshot_rows")).execute();
}

void PostgresSnapshot::finish()
{
    if (!m_inTransaction)
        return;
    inTransaction();
    m_inTransaction = false;
    m_connection.executeScript(QStringLiteral("COMMIT"));
}

std::unique_ptr<EngineStatement> PostgresSnapshot::prepare(const QString& select)
{
    return std::make_unique<PostgresStatement>(inTransaction(), select);
}

void PostgresSnapshot::interrupt() noexcept
{
    m_interrupted.store(true);
    const std::lock_guard lock(m_cancelMutex);
    if (m_cancel) {
        char reason[256];
        PQcancel(m_cancel, reason, sizeof reason);
    }
}
