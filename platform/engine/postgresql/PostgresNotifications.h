#pragma once
// Others' changes on a server: the notifications that the tables' triggers send on `channel`
// (see data/schema-postgresql.sql), read while the event loop runs through a socket notifier on
// the connection (no statement is sent to ask) and after every statement of the connection's own.
// A notification from this connection's own session is no news to it and is dropped. Payload:
// "INSERT|UPDATE|DELETE key table". A connection found lost on the socket is told to whenLost's
// callback; once it is made anew, the listener hears that something may have changed meanwhile.

#include "OthersChange.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct pg_conn;
class QObject;
class QSocketNotifier;

class PostgresNotifications {
public:
    // The channel the connection listens on, and the trigger function whose presence says
    // that the tables send on it.
    static constexpr const char* channel = "changed_rows";
    static constexpr const char* triggerFunction = "notify_changed_row";

    PostgresNotifications();
    ~PostgresNotifications();
    PostgresNotifications(const PostgresNotifications&) = delete;
    PostgresNotifications& operator=(const PostgresNotifications&) = delete;

    // The payload of one notification as a change; none when it is not one of ours.
    static std::optional<OthersChange> parse(const QString& payload);

    // Starts telling `listener` what arrives; an empty one stops it.
    void setListener(OthersChangeListener listener);
    bool listening() const { return bool(m_listener); }
    // Called from the event loop when the watched connection turns out to be lost.
    void whenLost(std::function<void()> lost) { m_lost = std::move(lost); }
    // Tells the listener that the server's reach changed (OthersChange::Kind::reach).
    void reachChanged();
    // The connection was made (`anew`: made again after it broke, when changes may have come
    // unseen): its socket is watched from now on.
    void connected(pg_conn* conn, bool anew);
    void disconnected();
    // Takes the notifications libpq has read on `conn` so far; they reach the listener from the
    // event loop.
    void collect(pg_conn* conn);
    // Looks now whether something arrived (a window came to the front).
    void checkSoon();

private:
    void watch();
    void readSocket();
    void deliverSoon();

    pg_conn* m_conn = nullptr;
    int m_ownBackend = 0;
    OthersChangeListener m_listener;
    std::function<void()> m_lost;
    std::vector<OthersChange> m_pending;
    bool m_deliveryDue = false;
    std::unique_ptr<QObject> m_context; // owns the notifier; pending deliveries go with it
    QSocketNotifier* m_notifier = nullptr;
};
