#include "SocketProxy.h"

#include "PostgresServer.h"

#include <QByteArray>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr char kSocketName[] = "/.s.PGSQL.5432";

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    if (size_t(bytes.size()) >= sizeof(address.sun_path))
        throw std::runtime_error("socket path too long: " + bytes.toStdString());
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

bool sendAll(int socket, const QByteArray& bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t written =
            ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

// The length of the whole message at the start of `bytes`, or 0 while it has not all arrived.
// Every message but the client's first has a type byte before its length.
qsizetype wholeMessage(const QByteArray& bytes, bool typed)
{
    const qsizetype header = typed ? 1 : 0;
    if (bytes.size() < header + 4)
        return 0;
    const qsizetype length = header + qFromBigEndian<qint32>(bytes.constData() + header);
    return bytes.size() >= length ? length : 0;
}

// One client's connection and its connection to the server.
struct Link {
    int client = -1;
    int server = -1;
    QByteArray fromClient; // bytes not yet making a whole message
    QByteArray fromServer;
    QByteArray held; // whole messages of the server's answer held back while a cut may come
    bool startupSent = false;
    bool wrote = false; // the transaction being answered wrote a row
    bool started = false; // the server has said it is ready for the first query
    bool commitSent = false; // a COMMIT went to the server and its transaction has not ended
    bool inBlock = false; // the client began a transaction that it has not ended
    bool partWrites = false; // a write was sent since the last sync, outside a transaction
    QHash<QByteArray, QByteArray> parsed; // the statements that the client parsed, by name
    bool flushedSinceExecute = false; // a flush request followed the last statement
    // For each part the server has still to end: whether its answers were asked for before.
    std::deque<bool> partsFlushed;
    // Since when the answers of a transaction that wrote are held for a COMMIT that may follow
    // in the same request; unset while nothing is held so.
    std::optional<std::chrono::steady_clock::time_point> heldForCommit;

    ~Link()
    {
        ::close(client);
        ::close(server);
    }
};

// The statement that `message` runs: a simple query's, or at a pipeline's bind, the one parsed
// under the name that the bind gives; empty for every other message. A parse is kept by its name.
QByteArray statementRun(Link& link, const QByteArray& message)
{
    if (message.startsWith('Q'))
        return message.mid(5);
    const qsizetype firstEnd = message.indexOf('\0', 5);
    if (firstEnd < 0)
        return {};
    if (message.startsWith('P'))
        link.parsed[message.mid(5, firstEnd - 5)] = message.mid(firstEnd + 1);
    if (!message.startsWith('B'))
        return {};
    const qsizetype nameEnd = message.indexOf('\0', firstEnd + 1);
    return nameEnd < 0 ? QByteArray()
                       : link.parsed.value(message.mid(firstEnd + 1, nameEnd - firstEnd - 1));
}

bool startsWithAny(const QByteArray& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return text.startsWith(word); });
}

// Whether `message` commits: a COMMIT, or the sync that ends a pipeline's part in which a row was
// written outside a transaction (its implicit transaction commits there).
bool commits(Link& link, const QByteArray& message)
{
    const QByteArray statement = statementRun(link, message);
    if (startsWithAny(statement, {"BEGIN"}))
        link.inBlock = true;
    if (startsWithAny(statement, {"COMMIT", "ROLLBACK"}))
        link.inBlock = false;
    if (!link.inBlock && startsWithAny(statement, {"INSERT", "UPDATE", "DELETE"}))
        link.partWrites = true;
    if (message.startsWith('S'))
        return std::exchange(link.partWrites, false);
    return statement.startsWith("COMMIT");
}

// Follows where the client's parts end and whether it asked for the answers so far after the
// last statement of a part (a flush request), so that the server sent them ahead of the part's
// end: a simple query is a part of its own.
void notePart(Link& link, const QByteArray& message)
{
    switch (message.front()) {
    case 'E':
        link.flushedSinceExecute = false;
        break;
    case 'H':
        link.flushedSinceExecute = true;
        break;
    case 'S':
        link.partsFlushed.push_back(std::exchange(link.flushedSinceExecute, false));
        break;
    case 'Q':
        link.partsFlushed.push_back(false);
        break;
    default:
        break;
    }
}

bool writes(const QByteArray& commandTag)
{
    for (const char* command : {"INSERT", "UPDATE", "DELETE", "COMMIT"})
        if (commandTag.startsWith(command))
            return true;
    return false;
}

} // namespace

SocketProxy::SocketProxy()
    : m_target(PostgresServer::shared().socketFolder() + QLatin1String(kSocketName))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a folder for the proxy's socket");
    const sockaddr_un address = addressOf(m_dir.path() + QLatin1String(kSocketName));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0
        || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("proxy socket: ") + std::strerror(errno));
    m_thread = std::thread([this] { relay(); });
}

namespace {

// What the relay is woken for.
enum Wake : char { stop = 1, lookAgain = 2, dropAll = 3 };

void wake(int pipe, Wake why)
{
    const char byte = why;
    if (::write(pipe, &byte, 1) != 1)
        throw std::runtime_error("cannot wake the proxy");
}

} // namespace

void SocketProxy::setSilent(bool silent)
{
    m_silent = silent;
    wake(m_wake[1], Wake::lookAgain);
}

void SocketProxy::dropConnections()
{
    wake(m_wake[1], Wake::dropAll);
}

SocketProxy::~SocketProxy()
{
    const char stop = Wake::stop;
    if (::write(m_wake[1], &stop, 1) == 1)
        m_thread.join();
    else
        m_thread.detach();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

QString SocketProxy::conninfo(const QString& database, const QString& user) const
{
    return QStringLiteral("host=%1 dbname=%2 user=%3").arg(m_dir.path(), database, user);
}

void SocketProxy::relay()
{
    std::vector<std::unique_ptr<Link>> links;
    // Passes on what `from` sent; false when the link is to be closed.
    auto pass = [&](Link& link, bool fromClient) {
        bool silenceAfterwards = false;
        char buffer[65536];
        const ssize_t got =
            ::recv(fromClient ? link.client : link.server, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        QByteArray& pending = fromClient ? link.fromClient : link.fromServer;
        pending.append(buffer, got);
        for (qsizetype length; (length = wholeMessage(pending, !fromClient || link.startupSent));) {
            const QByteArray message = pending.left(length);
            pending.remove(0, length);
            if (fromClient) {
                if (link.startupSent)
                    notePart(link, message);
                const bool commit = link.startupSent && commits(link, message);
                link.startupSent = true;
                link.commitSent = link.commitSent || commit;
                if (commit && m_cutBeforeCommit.exchange(false)) {
                    ++m_cuts;
                    return false;
                }
                if (commit && m_silenceBeforeCommit.exchange(false)) {
                    m_silent = true;
                    return true;
                }
                // The rest of what came with the commit (its execution, the part's end) goes
                // too, so that the server runs it.
                if (commit && m_silenceAfterCommit.exchange(false))
                    silenceAfterwards = true;
                if (!sendAll(link.server, message))
                    return false;
                continue;
            }
            if (message.startsWith('C') && writes(message.mid(5)))
                link.wrote = true;
            link.held += message;
            if (!message.startsWith('Z'))
                continue;
            bool flushed = false; // the answers of the part that this ends went ahead of its end
            if (std::exchange(link.started, true)) {
                ++m_answers;
                if (!link.partsFlushed.empty()) {
                    flushed = link.partsFlushed.front();
                    link.partsFlushed.pop_front();
                }
            } else {
                ++m_sessions;
            }
            const bool transactionEnded = message.size() > 5 && message[5] == 'I';
            if (!transactionEnded && link.wrote && m_loseEveryAnswer) {
                // The answers before the commit's go with it, should a COMMIT come in the same
                // request; a transaction that waits for them before it commits gets them.
                if (!link.heldForCommit)
                    link.heldForCommit = std::chrono::steady_clock::now();
                continue;
            }
            link.heldForCommit.reset();
            if (transactionEnded && link.wrote && (m_cutAfterCommit || m_loseEveryAnswer)) {
                const bool loseAll = m_loseEveryAnswer.exchange(false);
                m_cutAfterCommit = false;
                // What the server sent before it ended the transaction, as the client asked
                // for it, had left before the cut.
                if (!loseAll && flushed)
                    sendAll(link.client, link.held.left(link.held.size() - message.size()));
                ++m_cuts;
                return false;
            }
            if (transactionEnded) {
                link.wrote = false;
                link.commitSent = false;
            }
            if (!sendAll(link.client, link.held))
                return false;
            link.held.clear();
        }
        if (!fromClient && !m_cutAfterCommit && !m_loseEveryAnswer && !link.held.isEmpty()) {
            if (!sendAll(link.client, link.held))
                return false;
            link.held.clear();
        }
        if (silenceAfterwards)
            m_silent = true;
        return true;
    };
    for (;;) {
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        // Silent, the relay does not look at the links: what is sent waits in the sockets.
        const bool silent = m_silent;
        for (const auto& link : links) {
            if (silent)
                break;
            watched.push_back({link->client, POLLIN, 0});
            watched.push_back({link->server, POLLIN, 0});
        }
        const bool holding = std::any_of(links.cbegin(), links.cend(), [](const auto& link) {
            return link->heldForCommit.has_value();
        });
        if (::poll(watched.data(), watched.size(), holding ? 50 : -1) < 0 && errno != EINTR)
            return;
        if (watched[0].revents) {
            char why = 0;
            if (::read(m_wake[0], &why, 1) != 1 || why == Wake::stop)
                return;
            if (why == Wake::dropAll)
                links.clear();
            continue;
        }
        std::vector<bool> broken(links.size(), false);
        for (size_t i = 0; i < links.size() && !silent; ++i) {
            for (int side = 0; side < 2 && !broken[i] && !m_silent; ++side)
                if (watched[2 + 2 * i + size_t(side)].revents && !pass(*links[i], side == 0))
                    broken[i] = true;
        }
        // A request that sent no COMMIT with its statements waits for their answers first.
        constexpr auto commitComesWithin = std::chrono::seconds(1);
        for (size_t i = 0; i < links.size(); ++i) {
            Link& link = *links[i];
            if (silent || broken[i] || !link.heldForCommit || link.commitSent
                || std::chrono::steady_clock::now() - *link.heldForCommit < commitComesWithin)
                continue;
            link.heldForCommit.reset();
            broken[i] = !sendAll(link.client, link.held);
            link.held.clear();
        }
        for (size_t i = links.size(); i-- > 0;)
            if (broken[i])
                links.erase(links.begin() + std::ptrdiff_t(i));
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            auto link = std::make_unique<Link>();
            link->client = client;
            if (!m_reachable)
                continue; // closed at once, as by a server out of reach
            const sockaddr_un target = addressOf(m_target);
            link->server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (link->server >= 0
                && ::connect(link->server, reinterpret_cast<const sockaddr*>(&target),
                             sizeof target)
                       == 0)
                links.push_back(std::move(link));
        }
    }
}
