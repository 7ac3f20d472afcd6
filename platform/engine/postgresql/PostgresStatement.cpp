/*
 * Sends a statement written for the embedded engine through libpq and turns the answer into
 * columns and rows. The constructor translates the text and makes a slot for each parameter;
 * bind() fills the slots, and run() sends them and throws unless the server reports rows or a
 * completed command. query(), execute() and step() all go through run(). step() keeps the result
 * and a 1-based position in it, which row(), readRow() and appendRowTo() read until reset() drops
 * both. describe() needs no run: it asks the server for the columns alone.
 */
#include "PostgresStatement.h"

#include "BoundValue.h"
#include "EngineMessages.h"
#include "PostgresConnection.h"
#include "PostgresMessages.h"

#include <cstdlib>
#include <libpq-fe.h>

namespace {

// Type OIDs of PostgreSQL's built-in types, fixed by the server's catalog.
enum TypeOid : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kNumeric = 1700,
};

// The declared type as the embedded engine's schema would spell it, and the field type it maps to.
void describeType(unsigned oid, int typeModifier, ColumnInfo& column)
{
    // For character types the server's modifier is the declared length plus 4: VARCHAR(20) comes
    // as 24 and gives 20. Without a declared length it is -1, which gives 0.
    const int length = typeModifier > 4 ? typeModifier - 4 : 0;
    switch (oid) {
    case kInt2:
        column.declaredType = QStringLiteral("SMALLINT");
        column.type = TFieldType::ftSmallint;
        return;
    case kInt4:
        column.declaredType = QStringLiteral("INTEGER");
        column.type = TFieldType::ftInteger;
        return;
    case kInt8:
        column.declaredType = QStringLiteral("BIGINT");
        column.type = TFieldType::ftLargeint;
        return;
    case kFloat4:
    case kFloat8:
    // NUMERIC is described like the floating types because value() reads it as a double as well.
    case kNumeric:
        column.declaredType = QStringLiteral("REAL");
        column.type = TFieldType::ftFloat;
        return;
    case kVarchar:
    case kBpchar: {
        const QString name = oid == kVarchar ? QStringLiteral("VARCHAR") : QStringLiteral("CHAR");
        if (length > 0) {
            column.declaredType = QStringLiteral("%1(%2)").arg(name).arg(length);
            column.type = TFieldType::ftWideString;
            column.size = length;
        } else {
            // With no length there is no size to give, so the column is a memo, as TEXT is.
            column.declaredType = name;
            column.type = TFieldType::ftWideMemo;
        }
        return;
    }
    case kText:
        column.declaredType = QStringLiteral("TEXT");
        column.type = TFieldType::ftWideMemo;
        return;
    case kBool:
        column.declaredType = QStringLiteral("BOOLEAN");
        return;
    case kBytea:
        column.declaredType = QStringLiteral("BLOB");
        return;
    // The declared type stays empty here, which columnsOf() takes as the sign to use the catalog's
    // own spelling.
    default:
        return;
    }
}

bool isInteger(unsigned oid)
{
    return oid == kInt2 || oid == kInt4 || oid == kInt8 || oid == kOid;
}

qint64 integerOf(const char* digits)
{
    return qint64(std::strtoll(digits, nullptr, 10)); // the server's own digits
}

// Whether values of the type are read as the server's text itself.
bool isText(unsigned oid)
{
    switch (oid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kBool:
    case kBytea:
        return false;
    // A type not listed above, such as a date or a UUID, is passed on just as the server writes
    // it.
    default:
        return true;
    }
}

QVariant value(const PGresult* result, int row, int column, unsigned oid)
{
    // Must come first: PQgetvalue returns an empty string for NULL, which could not be told from
    // an empty text.
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* text = PQgetvalue(result, row, column);
    if (isText(oid))
        return QVariant(QString::fromUtf8(text, PQgetlength(result, row, column)));
    if (isInteger(oid))
        return QVariant(integerOf(text));
    switch (oid) {
    case kFloat4:
    case kFloat8:
    case kNumeric:
        // QByteArray reads numbers in the C locale, so the server's decimal point is understood
        // whatever the user's locale.
        return QVariant(QByteArray(text, PQgetlength(result, row, column)).toDouble());
    case kBool:
        // The server writes a boolean as "t" or "f"; it becomes the integer 1 or 0.
        return QVariant(qint64(text[0] == 't' ? 1 : 0));
    case kBytea: {
        size_t length = 0;
        // Decodes the server's escaped text, so that "\x4142" gives the two bytes "AB". The buffer
        // belongs to libpq, so the bytes are copied out before PQfreemem releases it.
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(data);
    }
    default:
        return QVariant();
    }
}

} // namespace

// m_parameters takes its size from m_sql, so m_sql has to stay declared before it in the class.
// Every slot starts as null, so a parameter that is never bound is sent as NULL.
PostgresStatement::PostgresStatement(PostgresConnection& connection, const QString& sql)
    : m_connection(connection), m_original(sql), m_sql(PostgresSqlText::translate(sql)),
      m_parameters(size_t(m_sql.parameters.size()))
{}

PostgresStatement::~PostgresStatement() = default;

void PostgresStatement::bind(int index, const QVariant& value)
{
    if (index < 1 || index > parameterCount())
        throw PostgresMessages::ownError(QStringLiteral("Параметра %1 нет в запросе").arg(index));
    Parameter& parameter = m_parameters[size_t(index - 1)];
    // Clears what an earlier bind left, so that a rebound parameter does not keep its old type or
    // binary format.
    parameter = Parameter();
    switch (kindOf(value)) {
    case BoundKind::null:
        return;
    case BoundKind::integer:
        parameter.text = QByteArray::number(integerOf(value));
        parameter.typeOid = kInt8;
        break;
    case BoundKind::real:
        // 17 significant digits bring any finite double back unchanged; 0.1 is sent as
        // 0.10000000000000001.
        parameter.text = QByteArray::number(value.toDouble(), 'g', 17);
        parameter.typeOid = kFloat8;
        break;
    case BoundKind::bytes:
        parameter.text = value.toByteArray();
        parameter.typeOid = kBytea;
        // Sent in binary format, the bytes need no escaping and may contain zeros; the server
        // takes their number from the length.
        parameter.binary = true;
        break;
    case BoundKind::text: {
        const QString text = value.toString();
        // libpq sends a text up to its first character of code 0: the rest would be lost.
        if (text.contains(QChar(0)))
            throw EngineMessages::nulCharacterError();
        // The type stays 0, so the server infers it from the statement: a text compared with a
        // date column is read as a date.
        parameter.text = text.toUtf8();
        break;
    }
    }
    // Set last: when a text is refused above, the parameter is left as NULL and not with half of a
    // new value.
    parameter.null = false;
}

void PostgresStatement::bind(const QString& name, const QVariant& value)
{
    // The colon also keeps an empty name from matching a "?", whose entry in the list is empty: it
    // is looked up as ":".
    const QString withColon = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    const qsizetype index = m_sql.parameters.indexOf(withColon);
    if (index < 0)
        throw PostgresMessages::ownError(
            QStringLiteral("Параметр «%1» не найден в запросе").arg(name));
    bind(int(index) + 1, value);
}

// The pointers lead into the byte arrays of m_parameters, so the returned value must be used
// before the next bind() and while the statement lives.
SentParameters PostgresStatement::sentParameters() const
{
    SentParameters sent;
    for (const Parameter& parameter : m_parameters) {
        // A null pointer is libpq's NULL. An empty text has a valid pointer and length 0, so it
        // stays an empty text.
        sent.values.push_back(parameter.null ? nullptr : parameter.text.constData());
        sent.lengths.push_back(int(parameter.text.size()));
        sent.formats.push_back(parameter.binary ? 1 : 0);
        sent.types.push_back(parameter.typeOid);
    }
    return sent;
}

PostgresResult PostgresStatement::run()
{
    const SentParameters sent = sentParameters();
    const QByteArray text = m_sql.utf8;
    const int count = int(sent.values.size());
    // A result that already came with an earlier statement is used first; then nothing is sent.
    PostgresResult result = m_connection.takeReadAhead(text, count);
    if (!result) {
        // The read to send along is looked up by the text as the program wrote it, not by its
        // translation.
        if (std::optional<ReadAlong> along = m_connection.takeReadAlong(m_original))
            result = runAlong(*along, sent);
        else
            result = m_connection.run(text, count, sent.types.data(), sent.values.data(),
                                      sent.lengths.data(), sent.formats.data());
    }
    // PQresultStatus reports a fatal error for a null result, so a run that gave no result throws
    // here too.
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw PostgresMessages::statementError(m_connection.currentHandle(), result.get(),
                                               m_original);
    return result;
}

PostgresResult PostgresStatement::runAlong(const ReadAlong& along, const SentParameters& sent)
{
    // Translated just as the later read's own constructor will do it, because run() looks for a
    // kept result by the translated text.
    const QByteArray readText = PostgresSqlText::translate(along.read).utf8;
    auto [result, alongResult] =
        m_connection.runAlong(m_sql.utf8, readText, int(sent.values.size()), sent.types.data(),
                              sent.values.data(), sent.lengths.data(), sent.formats.data());
    // Without a second result nothing is kept, and the later read is sent on its own.
    if (alongResult)
        m_connection.keepReadAhead(readText, std::move(alongResult));
    // A structured binding is not moved by a plain return, so the move has to be written out.
    return std::move(result);
}

std::vector<ColumnInfo> PostgresStatement::describe()
{
    const SentParameters sent = sentParameters();
    const auto [parse, description] =
        m_connection.describe(m_sql.utf8, int(sent.types.size()), sent.types.data());
    // The parse answer is checked first: when it failed, its error is the cause and the
    // description's only a consequence.
    for (const PostgresResult* answer : {&parse, &description}) {
        if (PQresultStatus(answer->get()) != PGRES_COMMAND_OK)
            throw PostgresMessages::statementError(m_connection.currentHandle(), answer->get(),
                                                   m_original);
    }
    m_columns = columnsOf(description.get());
    return m_columns;
}

std::vector<ColumnInfo> PostgresStatement::columnsOf(const pg_result* pg)
{
    PostgresCatalog& catalog = m_connection.catalog();
    std::vector<ColumnInfo> columns;
    const int columnCount = PQnfields(pg);
    std::vector<std::pair<unsigned, int>> origins;
    for (int i = 0; i < columnCount; ++i) {
        // Expression columns have no table and are left out. The catalog gets all the origins
        // together, before the loop below asks for them one by one.
        if (PQftable(pg, i) != InvalidOid)
            origins.emplace_back(PQftable(pg, i), PQftablecol(pg, i));
    }
    // The connection as it is: a result whose connection broke after it came (a commit sent
    // with it, its answer lost) is still described from the catalog read at the session's start.
    pg_conn* conn =
        m_connection.currentHandle() ? m_connection.currentHandle() : m_connection.handle();
    catalog.learn(conn, origins);
    for (int i = 0; i < columnCount; ++i) {
        ColumnInfo& column = columns.emplace_back();
        column.name = QString::fromUtf8(PQfname(pg, i));
        // As on the embedded engine, only a column of a table has a declared type; an
        // expression's column has none, whatever type its values have.
        if (const Oid table = PQftable(pg, i); table != InvalidOid) {
            const PostgresColumnOrigin* origin = catalog.origin(conn, table, PQftablecol(pg, i));
            if (origin) {
                describeType(PQftype(pg, i), PQfmod(pg, i), column);
                // Reached for types describeType() does not know: a column declared as date
                // becomes "DATE".
                if (column.declaredType.isEmpty())
                    column.declaredType = origin->declaredType.toUpper();
                column.baseTable = origin->table;
                column.baseColumn = origin->column;
                column.primaryKey = origin->primaryKey;
                column.autoIncrement = origin->autoIncrement;
                column.updatable = true;
                // Only a 4-byte key turns into ftAutoInc; an auto-incremented BIGINT stays
                // ftLargeint, with just its flag set.
                if (column.autoIncrement && column.type == TFieldType::ftInteger)
                    column.type = TFieldType::ftAutoInc;
            }
        }
    }
    return columns;
}

RowValues PostgresStatement::rowOf(const pg_result* pg, int row)
{
    RowValues values;
    readInto(pg, row, values);
    return values;
}

void PostgresStatement::readInto(const pg_result* pg, int row, RowValues& values)
{
    const int columnCount = PQnfields(pg);
    values.resize(size_t(columnCount));
    // Every cell is assigned, NULL ones too, so nothing of an earlier row remains in reused
    // storage.
    for (int i = 0; i < columnCount; ++i)
        values[size_t(i)] = value(pg, row, i, PQftype(pg, i));
}

// Leaves m_columns and the row being stepped through as they are; fetchAll() is what ties it to
// that state.
ResultSet PostgresStatement::query()
{
    const auto result = run();
    ResultSet set;
    set.columns = columnsOf(result.get());
    const int rowCount = PQntuples(result.get());
    set.rows.reserve(size_t(rowCount));
    for (int row = 0; row < rowCount; ++row)
        set.rows.push_back(rowOf(result.get(), row));
    return set;
}

int PostgresStatement::execute()
{
    const auto result = run();
    // The count comes as text, "3" after three updated rows. Commands without a count, such as
    // CREATE TABLE, give an empty text and so 0.
    return QByteArray(PQcmdTuples(result.get())).toInt();
}

bool PostgresStatement::step()
{
    if (!m_ran) {
        // Set before the run, so that a failed statement is not sent again by the next step(),
        // which returns false until reset().
        m_ran = true;
        m_position = 0;
        m_pending = run();
        m_columns = columnsOf(m_pending.get());
    }
    if (!m_pending)
        return false;
    const size_t rowCount = size_t(PQntuples(m_pending.get()));
    // The position stops one past the last row. With two rows the steps give positions 1, 2 and 3,
    // the third returning false, and later ones change nothing.
    if (m_position > rowCount)
        return false;
    ++m_position;
    return m_position <= rowCount;
}

void PostgresStatement::appendRowTo(RowStore& rows) const
{
    if (!onRow())
        return;
    const pg_result* pg = m_pending.get();
    const int row = int(m_position - 1);
    const size_t target = rows.appendEmpty();
    for (int i = 0; i < PQnfields(pg); ++i) {
        if (PQgetisnull(pg, row, i))
            continue; // the new row's cells are empty
        const unsigned oid = PQftype(pg, i);
        // Integers and texts go straight into the store without a QVariant in between; the rarer
        // types take the way through value().
        if (isInteger(oid))
            rows.setInteger(target, size_t(i), integerOf(PQgetvalue(pg, row, i)));
        else if (isText(oid))
            rows.setText(target, size_t(i), PQgetvalue(pg, row, i),
                         size_t(PQgetlength(pg, row, i)));
        else
            rows.setValue(target, size_t(i), value(pg, row, i, oid));
    }
}

RowValues PostgresStatement::row() const
{
    RowValues values;
    readRow(values);
    return values;
}

// False before the first step, past the last row, for an empty result and after reset().
bool PostgresStatement::onRow() const
{
    return m_pending && m_position > 0 && m_position <= size_t(PQntuples(m_pending.get()));
}

void PostgresStatement::readRow(RowValues& values) const
{
    // Values are converted as they are read, each row once.
    if (!onRow()) {
        values.clear();
        return;
    }
    readInto(m_pending.get(), int(m_position - 1), values);
}

// The bound values stay too, so the next step() runs the statement again with them.
void PostgresStatement::reset()
{
    // The columns stay described, as the embedded engine's do after a reset.
    m_pending.reset();
    m_ran = false;
    m_position = 0;
}

// Sends the statement anew even when it was partly stepped through, and ends with a reset, so a
// later step() starts from a fresh run.
std::vector<RowValues> PostgresStatement::fetchAll()
{
    ResultSet result = query();
    m_columns = std::move(result.columns);
    reset();
    return std::move(result.rows);
}
