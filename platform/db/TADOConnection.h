#pragma once
// A connection to the SQLite database file named by the connection string's "Data Source".

#include "ResultSet.h"
#include "Statement.h"
#include "TComponent.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

struct sqlite3;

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

    // Opens the file read-write (never creates it) and checks at once that it is a database.
    // Throws EEngineError with a clear message on failure; the connection then stays closed.
    void open();
    void close();
    bool connected() const { return m_db != nullptr; }
    // The file that "Data Source" names, as given (relative to the working directory).
    QString dataSource() const;

    // Connects if closed, then prepares the text (a query's SQL lines joined by CR LF).
    Statement prepare(const QString& sql);

    // Row writes, each one statement in autocommit (two tables: one short transaction).
    // `columns` describe a result whose first primary-key column names the row's own table.
    // Inserts the values whose `assigned` flag is set into that table; returns the new key.
    qint64 insertRow(const std::vector<ColumnInfo>& columns, const RowValues& values,
                     const std::vector<bool>& assigned);
    // Writes the changed columns, each to its own table: the row's own table by its key, a
    // joined table through the foreign key the schema declares. Every original value of that
    // table's columns must still be stored, else the update fails as a conflict.
    void updateRow(const std::vector<ColumnInfo>& columns, const RowValues& original,
                   const RowValues& current);
    // Deletes the row from its own table, under the same conflict rule.
    void deleteRow(const std::vector<ColumnInfo>& columns, const RowValues& original);

    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};
