/*
 * Collects the server's notifications about other sessions' changes and hands them to one listener
 * in batches from the event loop. They arrive through the socket notifier or through collect(),
 * wait in m_pending, and are delivered by a timer of zero length. m_context owns the notifier and
 * is the context of the timers, so replacing it cancels whatever was still due for the former
 * listener.
 */
#include "PostgresNotifications.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <libpq-fe.h>

PostgresNotifications::PostgresNotifications() = default;

PostgresNotifications::~PostgresNotifications() = default;

// Reads "UPDATE 42 order lines" as kind updated, key 42, table "order lines": whatever follows the
// second space is the table's name, spaces included. Any other form gives nullopt.
std::optional<OthersChange> PostgresNotifications::parse(const QString& payload)
{
    const QStringList parts = payload.split(QLatin1Char(' '));
    if (parts.size() < 3)
        return std::nullopt;
    OthersChange change;
    if (parts[0] == QLatin1String("INSERT"))
        change.kind = OthersChange::Kind::inserted;
    else if (parts[0] == QLatin1String("UPDATE"))
        change.kind = OthersChange::Kind::updated;
    else if (parts[0] == QLatin1String("DELETE"))
        change.kind = OthersChange::Kind::deleted;
    else
        return std::nullopt;
    bool isNumber = false;
    const qint64 key = parts[1].toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    change.key = key;
    change.table = parts.mid(2).join(QLatin1Char(' '));
    return change;
}

void PostgresNotifications::setListener(OthersChangeListener listener)
{
    m_listener = std::move(listener);
    m_pending.clear();
    // The timer that would clear this flag goes with the context; left set, it would block every
    // later delivery.
    m_deliveryDue = false;
    m_context.reset();
    // The context owned the notifier and has just deleted it.
    m_notifier = nullptr;
    if (!m_listener)
        return;
    m_context = std::make_unique<QObject>();
    watch();
}

void PostgresNotifications::connected(pg_conn* conn, bool anew)
{
    m_conn = conn;
    m_ownBackend = PQbackendPID(conn);
    if (!m_listener)
        return;
    watch();
    // The server does not repeat notifications sent while the connection was down, so an entry
    // with default values is queued in their place.
    if (anew) {
        m_pending.push_back(OthersChange{});
        deliverSoon();
    }
}

void PostgresNotifications::disconnected()
{
    m_conn = nullptr;
    delete m_notifier;
    m_notifier = nullptr;
}

void PostgresNotifications::watch()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (!m_conn || !m_context || PQsocket(m_conn) < 0)
        return;
    m_notifier = new QSocketNotifier(PQsocket(m_conn), QSocketNotifier::Read, m_context.get());
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_context.get(),
                     [this] { readSocket(); });
}

void PostgresNotifications::readSocket()
{
    if (!m_conn)
        return;
    if (PQconsumeInput(m_conn) == 0 || PQstatus(m_conn) == CONNECTION_BAD) {
        // The server ended the connection: the socket stays readable, so it is no longer
        // watched, and the connection hears of it from the event loop, out of this notifier's
        // signal.
        m_notifier->setEnabled(false);
        QTimer::singleShot(0, m_context.get(), [this] {
            if (m_lost)
                m_lost();
        });
        return;
    }
    collect(m_conn);
}

void PostgresNotifications::collect(pg_conn* conn)
{
    while (PGnotify* notification = PQnotifies(conn)) {
        // The session's own changes come back to it too and are left out. Without a listener the
        // queue is still emptied and freed.
        if (m_listener && notification->be_pid != m_ownBackend) {
            if (const std::optional<OthersChange> change =
                    parse(QString::fromUtf8(notification->extra)))
                m_pending.push_back(*change);
        }
        PQfreemem(notification);
    }
    deliverSoon();
}

void PostgresNotifications::reachChanged()
{
    if (!m_listener)
        return;
    m_pending.push_back(OthersChange{OthersChange::Kind::reach, {}, {}});
    deliverSoon();
}

void PostgresNotifications::checkSoon()
{
    // Notifications that libpq has already read along with a statement's answer no longer make the
    // socket readable, so they are fetched without waiting for it.
    if (m_context && m_notifier && m_notifier->isEnabled())
        QTimer::singleShot(0, m_context.get(), [this] { readSocket(); });
}

void PostgresNotifications::deliverSoon()
{
    if (m_pending.empty() || m_deliveryDue || !m_context)
        return;
    m_deliveryDue = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        // Cleared before the listener runs, so changes that arrive meanwhile get a delivery of
        // their own.
        m_deliveryDue = false;
        std::vector<OthersChange> changes;
        changes.swap(m_pending);
        if (!changes.empty() && m_listener) {
            // A copy, since the listener may itself call setListener() and replace the member
            // while it runs.
            const OthersChangeListener listener = m_listener;
            listener(changes);
        }
    });
}
