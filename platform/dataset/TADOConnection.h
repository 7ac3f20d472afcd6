#pragma once
// A connection to the program's database, through the engine that the program chose (see
// setEngineOpener): the connection string's "Data Source" names the database file, when the
// engine keeps one.

#include "BusyWait.h"
#include "Engine.h"
#include "EngineRowWriter.h"
#include "OthersChangesSignal.h"
#include "ResultSet.h"
#include "TComponent.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TADOQuery;

class TADOConnection : public TComponent {
public:
    TADOConnection();
    ~TADOConnection() override;

    // Stored settings.
    QString ConnectionString;
    QString Provider;
    bool LoginPrompt = false;
    bool KeepConnection = true;
    bool StoredConnected = false; // "Connected" as stored: connect when loaded
    // Whether the open engine tells othersChanges() what other connections change (set before
    // open(); needs a running Qt application).
    bool FollowOthersChanges = true;

    void loaded() override;

    // Opens the engine for the database file that "Data Source" names (absolute), waiting for
    // another writer as `busyWait` says; throws EEngineError when the database cannot serve.
    using EngineOpener =
        std::function<std::unique_ptr<Engine>(const QString& dataSource, BusyWait& busyWait)>;
    // The engine every connection of the program opens; the program sets it before it makes
    // its first connection.
    static void setEngineOpener(EngineOpener opener);

    // Opens the database through the engine opener, checked at once to serve. Throws
    // EEngineError (or EDatabaseError) with a clear message on failure; the connection then
    // stays closed.
    void open();
    void close();
    bool connected() const { return m_engine != nullptr; }
    // The file that "Data Source" names, as given (relative to the working directory).
    QString dataSource() const;

    // Connects if closed, then prepares the text (a query's SQL lines joined by CR LF).
    std::unique_ptr<EngineStatement> prepare(const QString& sql);

    // `read` goes with the next query prepared as read.query (Engine::readAlong), also when the
    // connection opens only then.
    void readAlong(ReadAlong read) { m_readAlong = std::move(read); }
    // Whether the open engine reads along (Engine::readsAlong); false while closed.
    bool readsAlong() const { return m_engine && m_engine->readsAlong(); }

    // A writer of rows of a result with these columns, whose joins make these links, keeping
    // what it builds in `texts` when given. Connects first.
    EngineRowWriter rowWriter(const std::vector<ColumnInfo>& columns,
                              const std::vector<JoinLink>& links = {},
                              RowWriterTexts* texts = nullptr);
    // Single writes through rowWriter(): an insert of the non-empty values (returns the new key),
    // an update of the changed columns, a delete; each checked as EngineRowWriter says.
    qint64 insertRow(const std::vector<ColumnInfo>& columns, const RowValues& values,
                     const std::vector<JoinLink>& links = {});
    void updateRow(const std::vector<ColumnInfo>& columns, const RowValues& original,
                   const RowValues& current, const std::vector<JoinLink>& links = {});
    void deleteRow(const std::vector<ColumnInfo>& columns, const RowValues& original,
                   const std::vector<RowReference>& references = {});

    // The queries that have read through this connection, until they are destroyed.
    void attach(TADOQuery* query);
    void detach(TADOQuery* query);
    const std::vector<TADOQuery*>& queries() const { return m_queries; }
    // Tells every attached query but `origin` that stored rows changed.
    void announce(const std::vector<StoredRowChange>& changes, const TADOQuery* origin);

    // Others' changes, as the engine tells them while the event loop runs.
    OthersChangesSignal& othersChanges() { return m_othersChanges; }
    // Whether the open engine tells of others' changes by itself; false while closed or when
    // it cannot (they then show when read again).
    bool followsOthersChanges() const;
    // Asks the engine to look now (a window came to the front); no effect while closed.
    void checkOthersChanges();
    // The open engine's fingerprint of `table` (Engine::tableFingerprint); none while closed.
    std::optional<quint64> tableFingerprint(const QString& table);
    // Where the open database lives, in the user's words (Engine::location); empty while closed.
    QString location() const;
    // Since when others' changes have not been seen: from the moment the engine lost its server
    // until the lists have been read again after it came back (listsReadAgain()); none while
    // they show. A change of it is told by othersChanges().reachChanged().
    std::optional<QDateTime> unseenChangesSince() const;
    // Whether the engine is cut off from its server now (Engine::cutOffSince).
    bool cutOff() const;
    // The shown lists have been read in full since the server came back.
    void listsReadAgain();

    // How long the connection waits for another writer; BusyWait::Off on it stops the waiting.
    BusyWait& busyWait() { return m_busyWait; }
    // The open engine; null while closed.
    Engine* engine() const { return m_engine.get(); }

private:
    // What the engine tells: the rows' changes go on to othersChanges(); a change of reach is
    // kept.
    void othersChanged(const std::vector<OthersChange>& changes);

    std::unique_ptr<Engine> m_engine;
    std::optional<QDateTime> m_unreadSince;
    std::optional<ReadAlong> m_readAlong;
    std::vector<TADOQuery*> m_queries;
    BusyWait m_busyWait;
    OthersChangesSignal m_othersChanges;
};
