#pragma once
// A connection to the program's database: the SQLite file named by the connection string's
// "Data Source", or, when the working folder's tarvelo.conf names one, a PostgreSQL database.

#include "Engine.h"
#include "EngineRowWriter.h"
#include "ResultSet.h"
#include "TComponent.h"

#include <QString>
#include <memory>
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

    void loaded() override;

    // Opens the database that tarvelo.conf in the working folder names, else the file
    // read-write (never created), checked at once to be a database. Throws EEngineError (or
    // EDatabaseError for a settings file that cannot serve) with a clear message on failure;
    // the connection then stays closed.
    void open();
    void close();
    bool connected() const { return m_engine != nullptr; }
    // The file that "Data Source" names, as given (relative to the working directory).
    QString dataSource() const;

    // Connects if closed, then prepares the text (a query's SQL lines joined by CR LF).
    std::unique_ptr<EngineStatement> prepare(const QString& sql);

    // A writer of rows of a result with these columns, whose joins make these links. Connects
    // first.
    EngineRowWriter rowWriter(const std::vector<ColumnInfo>& columns,
                              const std::vector<JoinLink>& links = {});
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

    // While it lives, a busy file fails at once instead of being waited for.
    class NoWait {
    public:
        explicit NoWait(TADOConnection& connection)
            : m_connection(connection), m_was(connection.m_noWait)
        {
            m_connection.m_noWait = true;
        }
        ~NoWait() { m_connection.m_noWait = m_was; }
        NoWait(const NoWait&) = delete;
        NoWait& operator=(const NoWait&) = delete;

    private:
        TADOConnection& m_connection;
        bool m_was;
    };

    // The open engine; null while closed.
    Engine* engine() const { return m_engine.get(); }
    // While the open database is on a server: the connection string it was opened with, for
    // work that needs a connection of its own (a copy read in one snapshot). Empty otherwise.
    const QString& serverConnection() const { return m_serverConnection; }

private:
    // SQLite's busy handler: waits while another copy holds the file, at most the busy timeout
    // in all within one user action, so one action never freezes the window twice.
    static int waitWhileBusy(void* connection, int attempt);

    std::unique_ptr<Engine> m_engine;
    QString m_serverConnection;
    std::vector<TADOQuery*> m_queries;
    bool m_noWait = false;
    unsigned m_waitAction = ~0u;
    int m_waitedMs = 0;
};
