#pragma once
// One open database, embedded (SQLite) or on a server (PostgreSQL), as the connection, its
// queries and its row writes use it; nothing above the connection knows which one runs. Not
// thread-safe; one GUI thread uses it. Throws EEngineError.

#include "EngineError.h"
#include "EngineSnapshot.h"
#include "EngineStatement.h"
#include "LostWrite.h"
#include "OthersChange.h"
#include "ReadAlong.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

class Engine {
public:
    virtual ~Engine() = default;

    virtual std::unique_ptr<EngineStatement> prepare(const QString& sql) = 0;

    // A write transaction, its locks taken at once; rollBack never throws.
    virtual bool inTransaction() = 0;
    virtual void begin() = 0;
    // A commit whose answer does not arrive (the connection to a server broke) is settled by
    // asking what became of the transaction: committed, commit() returns; not committed, it
    // throws saying that nothing was saved; with the server out of reach it throws
    // Kind::commitInDoubt, and lostTransaction() then names the transaction to ask about later.
    virtual void commit() = 0;
    virtual void rollBack() noexcept = 0;
    // Whether a commit's answer can be lost on its way (a server): a write is then run in a
    // transaction of its own even when it is one statement, so that its commit can be settled.
    virtual bool commitCanBeLost() const = 0;
    // The transaction of the last commit thrown as Kind::commitInDoubt.
    virtual QString lostTransaction() const = 0;
    // Whether that transaction committed; throws Kind::commitInDoubt while that cannot be told.
    virtual bool committed(const QString& transaction) = 0;
    // A write of one statement where a commit can be lost: its transaction is begun and committed
    // together with the next statement, in one request. When no answer at all comes back, the
    // statement throws Kind::commitInDoubt with lostTransaction() empty and lostSession() naming
    // the session that sent it (see LostWrite); otherwise commit() settles the commit's answer.
    virtual void beginCommittingWithNextStatement() = 0;
    virtual QString lostSession() const = 0;
    // Whether `write` is stored, read once its session has ended; throws the conflict error when
    // another user changed the row, Kind::commitInDoubt while that cannot be told.
    virtual bool stored(const LostWrite& write) = 0;

    // The error to show for a write of `values` into `columns` of `table` that a foreign key
    // refused (`error`): it names the table whose row is missing where the engine can tell.
    virtual EEngineError missingParentError(const EEngineError& error, const QString& table,
                                            const QStringList& columns,
                                            const QVariantList& values) = 0;
    // The error to show for a delete from `table` that a foreign key refused (`error`): it names
    // the tables whose rows refer to the row.
    virtual EEngineError referencedRowError(const EEngineError& error, const QString& table) = 0;

    // Reads of the whole database as one moment's state, on a connection of the snapshot's own.
    virtual std::unique_ptr<EngineSnapshot> snapshot() = 0;
    // Others' changes. Whether the engine tells of them by itself (a server whose tables lack the
    // triggers that report changes does not: its changes show when read again). A server's
    // session not yet set up is set up to tell.
    virtual bool followsOthersChanges() = 0;
    // Starts telling `listener` of other connections' changes while the event loop runs; an
    // empty listener stops it.
    virtual void setOthersChangeListener(OthersChangeListener listener) = 0;
    // Looks now whether others changed the database (a window of the program came to the
    // front); what it finds reaches the listener from the event loop.
    virtual void checkOthersChanges() = 0;

    // A number that changes when any row of `table` changes, read by the engine without copying
    // the rows out: a cheap test of whether a list of that table must be read anew when the
    // engine cannot tell which table changed. None where the engine has no such test.
    virtual std::optional<quint64> tableFingerprint(const QString& table)
    {
        Q_UNUSED(table);
        return std::nullopt;
    }

    // Whether reads along with a query (ReadAlong) save a wait: each request waits for a server.
    virtual bool readsAlong() const { return false; }
    // `read` goes with the next query whose text is read.query (see ReadAlong), once; an engine
    // that does not read along ignores it.
    virtual void readAlong(ReadAlong read) { Q_UNUSED(read); }

    // Where the data lives, for the user to see which database is open: the file's folder, or
    // the server, database and login (never a password). Russian.
    virtual QString location() const = 0;
    // Since when the engine has been cut off from its server (the connection lost, and not yet
    // made again); none while it is in touch, or keeps no server. A change of it reaches the
    // others' change listener as OthersChange::Kind::reach.
    virtual std::optional<QDateTime> cutOffSince() const { return std::nullopt; }
};
