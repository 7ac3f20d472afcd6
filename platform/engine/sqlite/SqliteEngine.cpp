/*
 * Opens a SQLite file, or a database in memory, and serves statements, transactions, error details
 * and change notices on that one handle. The factories and the public constructor lead to one
 * private constructor, which checks the file and sets up the connection before the engine takes
 * the handle. Foreign key errors are explained afterwards from the schema, since SQLite's own text
 * does not name the key. The change feed is made only when someone first listens, and must go
 * before the handle is closed.
 */
#include "SqliteEngine.h"

#include "DatabaseCopy.h"
#include "EngineMessages.h"
#include "LikeFunction.h"
#include "RussianCollation.h"
#include "SqliteMessages.h"
#include "SqliteSchema.h"
#include "SqliteSnapshot.h"
#include "SqliteStatement.h"

#include <QFileInfo>
#include <sqlite3.h>

namespace {

void run(sqlite3* db, const char* sql)
{
    SqliteStatement(db, QString::fromUtf8(sql)).execute();
}

bool isNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

// SQLite keeps the address of `busyWait` as the handler's context, so the object must outlive the
// connection.
SqliteEngine::SqliteEngine(const QString& absolutePath, BusyWait& busyWait)
    : SqliteEngine(absolutePath, Access::ReadWrite, {&SqliteEngine::waitWhileBusy, &busyWait})
{
    m_busyWait = &busyWait;
}

std::unique_ptr<SqliteEngine> SqliteEngine::openReadOnly(const QString& absolutePath)
{
    return std::unique_ptr<SqliteEngine>(new SqliteEngine(absolutePath, Access::ReadOnly, {}));
}

// SQLite calls `waitWhileBusy` with `context` and the number of earlier calls for the same lock:
// nonzero tries again, 0 gives up with SQLITE_BUSY.
std::unique_ptr<SqliteEngine> SqliteEngine::openReadOnly(const QString& absolutePath,
                                                         int (*waitWhileBusy)(void*, int),
                                                         void* context)
{
    return std::unique_ptr<SqliteEngine>(
        new SqliteEngine(absolutePath, Access::ReadOnly, {waitWhileBusy, context}));
}

std::unique_ptr<SqliteEngine> SqliteEngine::create(const QString& absolutePath)
{
    return std::unique_ptr<SqliteEngine>(new SqliteEngine(absolutePath, Access::Create, {}));
}

EEngineError SqliteEngine::cannotOpenError(const QString& absolutePath)
{
    return SqliteMessages::openError(absolutePath, SQLITE_CANTOPEN);
}

std::unique_ptr<SqliteEngine> SqliteEngine::inMemory()
{
    // Each such database is private to its connection and is gone when the handle closes.
    return create(QStringLiteral(":memory:"));
}

SqliteEngine::SqliteEngine(const QString& absolutePath, Access access, BusyHandler busyHandler)
{
    const QString& path = absolutePath;
    // Only Create may make a file: with the other modes a wrong path is an error, not a new empty
    // database.
    const int mode = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                     : access == Access::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                : SQLITE_OPEN_READWRITE;
    // SQLite usually hands back a handle even when opening fails, and it must be closed too, so
    // the guard takes it before the code is looked at.
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, mode | SQLITE_OPEN_EXRESCODE, nullptr);
    // Whatever fails from here on leaves the engine unmade and the file closed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw SqliteMessages::openError(path, rc);
    sqlite3_extended_result_codes(db, 1);
    // A connection has one busy handler, and sqlite3_busy_timeout() would replace it, so just one
    // of the two is set.
    if (busyHandler.wait)
        sqlite3_busy_handler(db, busyHandler.wait, busyHandler.context);
    else
        sqlite3_busy_timeout(db, BusyWait::timeoutMs);

    if (access != Access::Create) {
        // SQLite reads the file only now: a file that is not a database fails here, not later.
        try {
            run(db, "SELECT count(*) FROM sqlite_schema");
        } catch (const EEngineError& error) {
            if (error.kind() == EEngineError::Kind::notADatabase)
                throw SqliteMessages::openError(path, error.nativeCode().toInt());
            throw;
        }
        // To SQLite a file of zero bytes is a valid database without tables, so it passes the
        // query above and needs a test of its own.
        if (QFileInfo(path).size() == 0)
            throw SqliteMessages::emptyFileError(path);
        // Asked for read-write, SQLite quietly opens a write-protected file for reading only;
        // without this test the first write would be the one to fail.
        if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1)
            throw SqliteMessages::readOnlyError(path);
    }

    // Foreign keys are enforced per connection and the setting has no effect inside a transaction,
    // so it is made here, before any can begin.
    run(db, "PRAGMA foreign_keys = ON");
    run(db, "PRAGMA synchronous = FULL");
    if (const int likeRc = LikeFunction::install(db); likeRc != SQLITE_OK)
        throw SqliteMessages::lastError(db, likeRc);
    if (const int collationRc = RussianCollation::install(db); collationRc != SQLITE_OK)
        throw SqliteMessages::lastError(db, collationRc);
    // The last step that can throw is behind; from here the destructor closes the handle.
    m_db = guard.release();
}

int SqliteEngine::waitWhileBusy(void* busyWait, int)
{
    auto* wait = static_cast<BusyWait*>(busyWait);
    // Asked anew before every 10 ms step, so the wait can be ended between steps; 0 makes the
    // waiting statement fail as busy.
    if (!wait->mayWait())
        return 0;
    constexpr int stepMs = 10;
    sqlite3_sleep(stepMs);
    return 1;
}

// After a successful close() the handle is null, which sqlite3_close_v2() accepts and ignores.
SqliteEngine::~SqliteEngine()
{
    m_changeFeed.reset(); // its statement is finalized before the handle closes
    // A statement still alive keeps the engine's handle until it is finalized.
    sqlite3_close_v2(m_db);
}

std::unique_ptr<EngineStatement> SqliteEngine::prepare(const QString& sql)
{
    return std::make_unique<SqliteStatement>(m_db, sql);
}

bool SqliteEngine::inTransaction()
{
    return !sqlite3_get_autocommit(m_db);
}

void SqliteEngine::begin()
{
    // Takes the write lock at once: a busy database shows here, not at a later write in the middle
    // of the transaction.
    run(m_db, "BEGIN IMMEDIATE");
}

void SqliteEngine::commit()
{
    run(m_db, "COMMIT");
}

void SqliteEngine::rollBack() noexcept
{
    // The result is ignored: SQLite may already have rolled back by itself after an error, and
    // then there is nothing left to undo.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// `columns` and `values` run in parallel. The first declared key whose complete values have no row
// in the parent table is named; if none is found, the error is returned without a table name.
EEngineError SqliteEngine::missingParentError(const EEngineError& error, const QString& table,
                                              const QStringList& columns,
                                              const QVariantList& values)
{
    // SQLite names no key in its text: the declared keys are tried against the values written.
    for (const EngineForeignKey& key : SqliteSchema::foreignKeys(m_db, table)) {
        QVariantList keyValues;
        for (const QString& child : key.childColumns) {
            const qsizetype at = columns.indexOf(child);
            // A key with a NULL part is not enforced, and a column that was not written has no
            // value to test. Stopping here leaves the list short, say 1 value for 2 columns, and
            // the size test below skips the key.
            if (at < 0 || isNull(values[at]))
                break;
            keyValues << values[at];
        }
        if (keyValues.size() != key.childColumns.size())
            continue;
        // A key declared without parent columns refers to the parent's primary key.
        const QStringList parentColumns = key.parentColumns.isEmpty()
                                              ? SqliteSchema::primaryKey(m_db, key.parentTable)
                                              : key.parentColumns;
        if (parentColumns.size() != keyValues.size())
            continue;
        if (!SqliteSchema::rowExists(m_db, key.parentTable, parentColumns, keyValues))
            return EngineMessages::missingParentError(key.parentTable, error.nativeCode(),
                                                      error.nativeText());
    }
    return EngineMessages::missingParentError(QString(), error.nativeCode(), error.nativeText());
}

EEngineError SqliteEngine::referencedRowError(const EEngineError& error, const QString& table)
{
    // Names the tables whose keys refer to `table`; which of them holds the blocking row is not
    // looked up.
    return EngineMessages::referencedRowError(SqliteSchema::referringTables(m_db, table),
                                              error.nativeCode(), error.nativeText());
}

QString SqliteEngine::filePath() const
{
    // Empty for a database in memory; the change feed then watches no file and uses its timer.
    return QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
}

std::unique_ptr<EngineSnapshot> SqliteEngine::snapshot()
{
    return std::make_unique<SqliteSnapshot>(filePath());
}

void SqliteEngine::setOthersChangeListener(OthersChangeListener listener)
{
    if (!m_changeFeed) {
        if (!listener)
            return;
        m_changeFeed = std::make_unique<SqliteChangeFeed>(m_db, filePath(), m_busyWait);
    }
    // An empty listener stops the feed but keeps the object, so listening again reuses its
    // prepared statement.
    m_changeFeed->setListener(std::move(listener));
}

void SqliteEngine::checkOthersChanges()
{
    if (m_changeFeed)
        m_changeFeed->checkSoon();
}

// Hashes every value in the order the rows are read, so the same rows in another order may give
// another result. Numbers go in as their bytes in memory, which ties the result to the machine's
// byte order.
std::optional<quint64> SqliteEngine::tableFingerprint(const QString& table)
{
    QString quoted = table;
    // A quote inside a quoted name is doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    SqliteStatement rows(m_db, QStringLiteral("SELECT * FROM \"%1\"").arg(quoted));
    sqlite3_stmt* const stmt = rows.handle();
    quint64 hash = 14695981039346656037ULL;
    const auto add = [&hash](const void* data, size_t size) {
        const auto* byte = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ byte[i]) * 1099511628211ULL;
    };
    const int columns = sqlite3_column_count(stmt);
    while (rows.step()) {
        for (int column = 0; column < columns; ++column) {
            const unsigned char type =
                static_cast<unsigned char>(sqlite3_column_type(stmt, column));
            // The type goes first, so integer 1 and real 1.0 differ, and a NULL still leaves a
            // mark.
            add(&type, 1);
            if (type == SQLITE_INTEGER) {
                const sqlite3_int64 value = sqlite3_column_int64(stmt, column);
                add(&value, sizeof value);
            } else if (type == SQLITE_FLOAT) {
                const double value = sqlite3_column_double(stmt, column);
                add(&value, sizeof value);
            } else if (type != SQLITE_NULL) {
                const void* bytes = sqlite3_column_blob(stmt, column);
                const int size = sqlite3_column_bytes(stmt, column);
                // The length keeps neighbouring values apart: without it "ab", "c" and "a", "bc"
                // could feed the same bytes when the types are added elsewhere.
                add(&size, sizeof size);
                add(bytes, size_t(size));
            }
        }
    }
    return hash;
}

QString SqliteEngine::location() const
{
    const QString file = QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
    return QStringLiteral("файл в папке %1").arg(QFileInfo(file).absolutePath());
}

bool SqliteEngine::close() noexcept
{
    // The feed's own prepared statement would make sqlite3_close() refuse. Unlike
    // sqlite3_close_v2(), that call fails while statements are alive and leaves the handle open,
    // so m_db is kept on false.
    m_changeFeed.reset();
    if (sqlite3_close(m_db) != SQLITE_OK)
        return false;
    m_db = nullptr;
    return true;
}

void SqliteEngine::executeScript(const QString& sql)
{
    char* error = nullptr;
    // Runs the statements one by one and stops at the first that fails; those before it stay in
    // effect unless the caller has a transaction open to roll back.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw SqliteMessages::lastError(m_db, rc);
}

qint64 SqliteEngine::lastInsertKey() const
{
    // The rowid of the latest successful insert on this connection, 0 when there was none; read it
    // before another insert replaces it.
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteEngine::writeNewFile(const QString& target,
                                const std::function<void(SqliteEngine&)>& fill)
{
    DatabaseCopy::write(target, fill);
}

void SqliteEngine::copyFile(const QString& source, const QString& target, CopyProgress* progress)
{
    DatabaseCopy::copyFile(source, target, progress);
}
