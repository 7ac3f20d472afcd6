/*
 * Creates a SQLite file in a temporary folder and keeps one raw connection to it open for the
 * fixture's whole life. The constructor fixes the path, chooses the schema text, opens the file
 * and runs that text, and the helpers then use the same connection. Calls with values, and all
 * reads, go through a Prepared that lives for one call: it compiles, binds, steps and finalizes.
 * Failures end in fail(), which turns the connection's current error message into an exception.
 */
#include "TempDatabase.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Call it right after the failing SQLite call: sqlite3_errmsg describes the connection's most
// recent call, so another one in between could replace the text.
[[noreturn]] void fail(sqlite3* db, const QString& what)
{
    throw std::runtime_error(
        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
}

class Prepared {
public:
    Prepared(sqlite3* db, const QString& sql, const QVariantList& values) : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        // The null tail argument drops whatever follows the first statement, so a script of
        // several statements cannot go through this class.
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr)
            != SQLITE_OK)
            fail(db, sql);
        // SQLite numbers parameters from 1, so values[0] goes to index 1. A surplus value fails to
        // bind and throws, while a "?" left without a value reads as NULL.
        for (int i = 0; i < values.size(); ++i)
            bindValue(i + 1, values[i]);
    }
    ~Prepared() { sqlite3_finalize(m_stmt); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // True while a row is there to read.
    bool step()
    {
        // Any result but a row or the end throws, including a lock that outlasts the busy
        // time-out.
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(m_db, QString::fromUtf8(sqlite3_sql(m_stmt)));
        return rc == SQLITE_ROW;
    }

    QVariantList row() const
    {
        QVariantList values;
        for (int i = 0; i < sqlite3_column_count(m_stmt); ++i) {
            // The type is that of the value stored in this row, not the column's declared one, so
            // a column can give different QVariant types from row to row.
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                values << QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
                break;
            case SQLITE_FLOAT:
                values << QVariant(sqlite3_column_double(m_stmt, i));
                break;
            case SQLITE_TEXT:
                // Passing the byte count keeps text that contains a zero character whole.
                values << QVariant(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                      sqlite3_column_bytes(m_stmt, i)));
                break;
            case SQLITE_BLOB:
                values << QVariant(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                               sqlite3_column_bytes(m_stmt, i)));
                break;
            default:
                values << QVariant();
                break;
            }
        }
        return values;
    }

private:
    void bindValue(int index, const QVariant& value)
    {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(m_stmt, index);
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        // These share SQLite's 64-bit integer, so true is stored as 1.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `bytes` is gone
            // before the statement is stepped.
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        // Types not listed above are bound as their text: an unsigned 7 becomes "7", and only the
        // column's affinity may turn it back into a number.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(m_db, QStringLiteral("bind %1").arg(index));
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Any file with these tables and columns is one the program must work on.
const char* const kBareSchema = R"(
CREATE TABLE Преподаватель (Код INTEGER PRIMARY KEY AUTOINCREMENT, ФИО VARCHAR(255));
CREATE TABLE Дисциплина (Код INTEGER PRIMARY KEY AUTOINCREMENT, Дисциплина VARCHAR(255), Часы INTEGER);
CREATE TABLE Тарвело (Код INTEGER PRIMARY KEY AUTOINCREMENT, Год INTEGER, Семестр INTEGER, Дисциплина INTEGER,
                      Преподаватель INTEGER, Проведено INTEGER);
)";

} // namespace

TempDatabase::TempDatabase(Schema schema, const QString& fileName)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    m_path = m_dir.filePath(fileName);

    QByteArray schemaText = kBareSchema;
    if (schema == Schema::ours) {
        QFile file(QStringLiteral(TARVELO_SCHEMA));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " TARVELO_SCHEMA);
        schemaText = file.readAll();
    }

    // SQLite normally hands back a connection even when opening fails, which is what lets fail()
    // read the reason from m_db.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        fail(m_db, m_path);
    // A statement that meets another connection's lock retries for up to 3 seconds before it fails
    // as busy.
    sqlite3_busy_timeout(m_db, 3000);
    // Durability of the arranged rows does not matter to a test; its speed does.
    sqlite3_exec(m_db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    const QByteArray script = "BEGIN;\n" + schemaText + "\nCOMMIT;";
    if (sqlite3_exec(m_db, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(m_db, QStringLiteral("schema"));
}

// This body runs before m_dir is destroyed, so the file is closed by the time its folder is
// removed.
TempDatabase::~TempDatabase()
{
    sqlite3_close_v2(m_db);
}

QString TempDatabase::connectionString() const
{
    return QStringLiteral(
               "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
        .arg(m_path);
}

void TempDatabase::exec(const QString& sql, const QVariantList& values) const
{
    // sqlite3_exec runs every statement in the text and discards rows; Prepared would run just the
    // first.
    if (values.isEmpty()) {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(m_db, sql);
        return;
    }
    Prepared statement(m_db, sql, values);
    while (statement.step()) {}
}

qint64 TempDatabase::insert(const QString& sql, const QVariantList& values) const
{
    Prepared statement(m_db, sql, values);
    while (statement.step()) {}
    // The rowid is kept per connection, so inserts by the program do not disturb it. A statement
    // that inserts nothing, such as an ignored duplicate, leaves the previous insert's rowid here.
    return sqlite3_last_insert_rowid(m_db);
}

QVariant TempDatabase::scalar(const QString& sql, const QVariantList& values) const
{
    Prepared statement(m_db, sql, values);
    // Only one step is taken; further rows are never read, and the destructor ends the statement.
    if (!statement.step())
        return {};
    const QVariantList first = statement.row();
    return first.isEmpty() ? QVariant() : first.front();
}

std::vector<QVariantList> TempDatabase::rows(const QString& sql, const QVariantList& values) const
{
    Prepared statement(m_db, sql, values);
    std::vector<QVariantList> result;
    while (statement.step())
        result.push_back(statement.row());
    return result;
}
