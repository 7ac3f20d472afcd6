/*
 * Creates the program's tables in a PostgreSQL database, or adds the change triggers to tables
 * already there. Creation first prepares a SQLite source, either a file or demo rows in memory,
 * then checks that the server's database is suitable, and then makes the schema and streams the
 * rows within one transaction. Both kinds of source go through the same copying code. The order of
 * DatabaseSchema::tables() matters, as referenced rows must arrive before the rows that refer to
 * them.
 */
#include "PostgresDatabase.h"

#include "DatabaseSchema.h"
#include "Exception.h"
#include "PostgresConnection.h"
#include "PostgresCopyIn.h"
#include "PostgresStatement.h"
#include "SqlName.h"
#include "SqliteEngine.h"

#include <QFileInfo>
#include <QStringList>
#include <memory>

namespace {

// The database file whose rows are copied, opened read-only; it must hold the program's tables
// and no column that the server's tables could not take.
std::unique_ptr<SqliteEngine> openSource(const QString& path)
{
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    // A missing path or a folder is refused here, before SQLite is asked to open it.
    if (!QFileInfo(absolutePath).isFile())
        throw SqliteEngine::cannotOpenError(absolutePath);
    std::unique_ptr<SqliteEngine> db = SqliteEngine::openReadOnly(absolutePath);
    // The tables in the order that keeps every reference pointing at a row already copied.
    for (const DatabaseSchema::Table& table : DatabaseSchema::tables()) {
        QStringList present;
        const std::unique_ptr<EngineStatement> columns =
            db->prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        columns->bind(1, table.name);
        for (const RowValues& row : columns->fetchAll())
            present << row[0].toString();
        if (present.isEmpty())
            throw EDatabaseError(
                QStringLiteral("В файле «%1» нет таблицы «%2»").arg(absolutePath, table.name));
        const QStringList described = table.columnNames();
        // copyRows() selects just the described columns, so the values of an extra one would be
        // lost without a word. The file is refused instead.
        for (const QString& column : present) {
            if (!described.contains(column))
                throw EDatabaseError(
                    QStringLiteral(
                        "Столбец «%1» таблицы «%2» файла «%3» в схеме сервера не предусмотрен; "
                        "его значения не перенести")
                        .arg(column, table.name, absolutePath));
        }
        // The opposite case: copyRows() names every described column in its SELECT, so each must
        // exist.
        for (const QString& column : described) {
            if (!present.contains(column))
                throw EDatabaseError(QStringLiteral("В таблице «%1» файла «%2» нет столбца «%3»")
                                         .arg(table.name, absolutePath, column));
        }
    }
    return db;
}

// Demo rows made as for a new database file, in memory, and then copied like a file's rows.
std::unique_ptr<SqliteEngine> demoSource(const DemoSize& size)
{
    std::unique_ptr<SqliteEngine> db = SqliteEngine::inMemory();
    db->executeScript(DatabaseSchema::sqlite());
    addDemoRows(*db, size);
    return db;
}

// Runs before the transaction starts and changes nothing. The encoding comes first because it is
// chosen when a database is created, so emptying the database would not help.
void requireEmpty(PostgresConnection& server)
{
    PostgresStatement encoding(
        server, QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database "
                               "WHERE datname = current_database()"));
    const QString name = encoding.query().rows.at(0).at(0).toString();
    if (name != QLatin1String("UTF8"))
        throw EDatabaseError(
            QStringLiteral("База данных на сервере в кодировке %1; программе нужна UTF8 "
                           "(createdb -E UTF8 -T template0)")
                .arg(name));
    // Views are listed here as well and also make the database count as not empty. Only the
    // current schema is looked at, which is where unqualified table names are created.
    PostgresStatement tables(
        server, QStringLiteral("SELECT table_name FROM information_schema.tables "
                               "WHERE table_schema = current_schema() ORDER BY table_name"));
    QStringList names;
    for (const RowValues& row : tables.query().rows)
        names << row[0].toString();
    if (!names.isEmpty())
        throw EDatabaseError(
            QStringLiteral("База данных не пуста (в ней есть таблицы %1); таблицы программы "
                           "создаются только в пустой базе")
                .arg(names.join(QStringLiteral(", "))));
}

// Copies table by table and returns the number of rows read from each. The column list is built
// once and used in both the SELECT and the COPY, so values and columns keep the same order. The
// key must be the first column described: the rows are sorted by it and the sequence is set from
// its maximum.
std::vector<std::pair<QString, qint64>> copyRows(SqliteEngine& source, PostgresConnection& server)
{
    std::vector<std::pair<QString, qint64>> copied;
    for (const DatabaseSchema::Table& table : DatabaseSchema::tables()) {
        QStringList quotedColumns;
        for (const DatabaseSchema::Column& column : table.columns)
            quotedColumns << SqlName::quoted(column.name);
        const QString tableName = SqlName::quoted(table.name);
        const std::unique_ptr<EngineStatement> read = source.prepare(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(quotedColumns.join(QStringLiteral(", ")), tableName, quotedColumns.front()));
        qint64 rows = 0;
        PostgresCopyIn::run(server,
                            QStringLiteral("COPY %1 (%2) FROM STDIN")
                                .arg(tableName, quotedColumns.join(QStringLiteral(", "))),
                            [&read, &rows](RowValues& row) {
                                // Rows are passed on one at a time, so a large table is not held
                                // in memory; false marks the end of the table.
                                if (!read->step())
                                    return false;
                                read->readRow(row);
                                ++rows;
                                return true;
                            });
        read->reset();
        // New rows made on the server take keys after the largest one copied.
        PostgresStatement sequence(server,
                                   QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                                  "COALESCE(max(%1), 0) + 1, false) FROM %2")
                                       .arg(quotedColumns.front(), tableName));
        // pg_get_serial_sequence() parses its first argument as an identifier, so the table name
        // must be quoted to keep its case. The second argument is taken literally, so the column
        // name goes in without quotes.
        sequence.bind(1, tableName);
        sequence.bind(2, table.key().name);
        // With false as the last argument, the next key is exactly the value set: after a largest
        // key of 57 the sequence is set to 58 and the next row gets 58. An empty table gives 0 + 1
        // = 1, a valid start where 0 would be refused.
        sequence.query();
        copied.emplace_back(table.name, rows);
    }
    return copied;
}

// Ends the transaction that failed. The first failure is the one to report: a rollback that
// fails as well (the connection broke, which ended the transaction already) is not.
void rollBack(PostgresConnection& server) noexcept
{
    // Callers run this inside their catch block and then rethrow, so an Exception escaping from
    // here would hide the original failure. A closed connection is not sent anything.
    try {
        if (server.connected())
            server.executeScript(QStringLiteral("ROLLBACK"));
    } catch (const Exception&) {}
}

// The tables of the current schema whose rows' changes the triggers announce.
QStringList tablesAnnouncing(PostgresConnection& server)
{
    // Only triggers of exactly this name count. A trigger name is unique within its table, so a
    // table appears at most once.
    PostgresStatement triggers(
        server, QStringLiteral("SELECT c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = "
                               "t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                               "t.tgname = 'announce_changed_row' AND n.nspname = "
                               "current_schema() ORDER BY c.relname"));
    QStringList names;
    for (const RowValues& row : triggers.query().rows)
        names << row[0].toString();
    return names;
}

// Checks table names only, not their columns. The comparison is exact in case, and other tables in
// the schema do no harm.
void requireProgramTables(PostgresConnection& server)
{
    PostgresStatement tables(server,
                             QStringLiteral("SELECT table_name FROM information_schema.tables "
                                            "WHERE table_schema = current_schema()"));
    QStringList names;
    for (const RowValues& row : tables.query().rows)
        names << row[0].toString();
    for (const DatabaseSchema::Table& table : DatabaseSchema::tables())
        if (!names.contains(table.name))
            throw EDatabaseError(
                QStringLiteral("В базе данных нет таблицы «%1»: обновить можно только базу, "
                               "созданную программой (newdb --postgresql)")
                    .arg(table.name));
}

} // namespace

namespace PostgresDatabase {

// Finds what it changed by listing the announcing tables before and after the script and keeping
// the difference. If one table announced before and three do afterwards, the other two are
// reported; on a second run the lists are equal and the result is empty.
Upgraded upgrade(const QString& conninfo)
{
    PostgresConnection server(conninfo);
    server.open();
    PostgresStatement database(server, QStringLiteral("SELECT current_database()"));
    Upgraded upgraded{.database = database.query().rows.at(0).at(0).toString(),
                      .tablesNowAnnouncing = {}};
    server.executeScript(QStringLiteral("BEGIN"));
    try {
        requireProgramTables(server);
        const QStringList before = tablesAnnouncing(server);
        server.executeScript(DatabaseSchema::postgresqlChangeAnnouncements());
        // The second listing runs in the same transaction and therefore sees the triggers just
        // made, although they are not committed yet.
        for (const QString& table : tablesAnnouncing(server))
            if (!before.contains(table))
                upgraded.tablesNowAnnouncing << table;
        server.executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        rollBack(server);
        throw;
    }
    return upgraded;
}

// A file takes precedence over demo when both are given; with neither, the tables stay empty and
// rowsPerTable has no entries.
Filled create(const QString& conninfo, const std::optional<DemoSize>& demo, const QString& fromFile)
{
    std::unique_ptr<SqliteEngine> source;
    // The source is made ready before the server is contacted, so an unsuitable file is reported
    // without opening a connection.
    if (!fromFile.isEmpty())
        source = openSource(fromFile);
    else if (demo)
        source = demoSource(*demo);

    PostgresConnection server(conninfo);
    server.open();
    requireEmpty(server);
    PostgresStatement database(server, QStringLiteral("SELECT current_database()"));
    Filled filled{.database = database.query().rows.at(0).at(0).toString(), .rowsPerTable = {}};
    // PostgreSQL undoes CREATE TABLE on rollback too, so a failure while copying rows also removes
    // the tables.
    server.executeScript(QStringLiteral("BEGIN"));
    try {
        server.executeScript(DatabaseSchema::postgresql());
        if (source)
            filled.rowsPerTable = copyRows(*source, server);
        server.executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        rollBack(server);
        throw;
    }
    return filled;
}

} // namespace PostgresDatabase
