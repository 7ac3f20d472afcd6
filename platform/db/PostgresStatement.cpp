/*
 * Runs one statement on the server and turns libpq results into Qt values. The text is translated
 * once at construction; bind() stores values, and each run sends them apart from the text.
 * query(), execute() and fetchAll() fetch the whole result at once, while step() streams row by
 * row when the engine offers a connection for it and otherwise walks a complete result. m_pending
 * holds the row or result being read and m_stream the connection being streamed on. reset() must
 * come before step() can run the statement again.
 */
#include "PostgresStatement.h"

#include "PostgresConnection.h"
#include "PostgresConnections.h"
#include "PostgresMessages.h"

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
    // For character types the modifier is the declared length plus 4: 54 means 50 characters, and
    // -1 means no limit and gives 0. Other types leave the length unused.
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
            // Without a length there is no size to give the field, so the column is treated like
            // TEXT.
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
    // declaredType stays empty here, which tells describe() to take the name from the catalog.
    default:
        return;
    }
}

QVariant value(const PGresult* result, int row, int column, unsigned oid)
{
    // An SQL null becomes an invalid QVariant, which bind() turns back into a null.
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* text = PQgetvalue(result, row, column);
    switch (oid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        // The raw data is not copied; that is enough, since the number is parsed before the result
        // can be freed.
        return QVariant(
            QByteArray::fromRawData(text, PQgetlength(result, row, column)).toLongLong());
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QVariant(QByteArray(text, PQgetlength(result, row, column)).toDouble());
    case kBool:
        // Booleans are read as 1 or 0, the same form in which bind() sends them.
        return QVariant(qint64(text[0] == 't' ? 1 : 0));
    case kBytea: {
        size_t length = 0;
        // The server sends bytes as escaped text. libpq allocates the decoded buffer, so it is
        // copied into the QByteArray and then released with PQfreemem.
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(data);
    }
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(result, row, column)));
    }
}

} // namespace

void PostgresStatement::ResultDeleter::operator()(pg_result* result) const
{
    PQclear(result);
}

// Without a PostgresConnections this form has nobody to ask for a stream, so step() fetches all
// rows at once.
PostgresStatement::PostgresStatement(PostgresConnection& connection, const QString& sql)
    : m_single(&connection), m_original(sql), m_sql(PostgresSqlText::translate(sql)),
      m_parameters(size_t(m_sql.parameters.size()))
{}

PostgresStatement::PostgresStatement(PostgresConnections& connections, const QString& sql)
    : m_connections(&connections), m_original(sql), m_sql(PostgresSqlText::translate(sql)),
      m_parameters(size_t(m_sql.parameters.size()))
{}

PostgresStatement::~PostgresStatement()
{
    // A stream still open is ended here, so the connections must outlive the statement.
    endStream();
}

PostgresConnection& PostgresStatement::statementConnection()
{
    return m_single ? *m_single : m_connections->forStatement();
}

void PostgresStatement::bind(int index, const QVariant& value)
{
    // Parameters are numbered from 1, as in the translated text.
    if (index < 1 || index > parameterCount())
        throw PostgresMessages::ownError(QStringLiteral("Параметра %1 нет в запросе").arg(index));
    Parameter& parameter = m_parameters[size_t(index - 1)];
    // Starting afresh drops the type and the binary flag of an earlier value; an integer bound
    // after a byte array would otherwise be sent as binary.
    parameter = Parameter();
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return;
    case QMetaType::Bool:
        parameter.text = value.toBool() ? "1" : "0";
        parameter.typeOid = kInt8;
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        parameter.text = QByteArray::number(value.toLongLong());
        parameter.typeOid = kInt8;
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        // Seventeen significant digits are enough to restore any double exactly; 0.1 goes out as
        // 0.10000000000000001.
        parameter.text = QByteArray::number(value.toDouble(), 'g', 17);
        parameter.typeOid = kFloat8;
        break;
    case QMetaType::QByteArray:
        parameter.text = value.toByteArray();
        parameter.typeOid = kBytea;
        // Sent as raw bytes with their length, so zero bytes survive and nothing needs escaping.
        parameter.binary = true;
        break;
    default: {
        const QString text = value.toString();
        // A null QString is stored as a null, while an empty string that is not null goes out as
        // text.
        if (text.isNull() && value.typeId() == QMetaType::QString)
            return;
        parameter.text = text.toUtf8();
        break;
    }
    }
    parameter.null = false;
}

void PostgresStatement::bind(const QString& name, const QVariant& value)
{
    // The list holds names with their colon, so "id" and ":id" find the same entry. A "?" has a
    // null name and can be bound by number only.
    const QString withColon = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    const qsizetype index = m_sql.parameters.indexOf(withColon);
    if (index < 0)
        throw PostgresMessages::ownError(
            QStringLiteral("Параметр «%1» не найден в запросе").arg(name));
    bind(int(index) + 1, value);
}

SentParameters PostgresStatement::sentParameters() const
{
    SentParameters sent;
    for (const Parameter& parameter : m_parameters) {
        // These pointers lead into m_parameters, so the arrays must be used before the next
        // bind().
        sent.values.push_back(parameter.null ? nullptr : parameter.text.constData());
        sent.lengths.push_back(int(parameter.text.size()));
        sent.formats.push_back(parameter.binary ? 1 : 0);
        sent.types.push_back(parameter.typeOid);
    }
    return sent;
}

std::unique_ptr<pg_result, PostgresStatement::ResultDeleter> PostgresStatement::run()
{
    pg_conn* conn = statementConnection().handle();
    const SentParameters sent = sentParameters();
    const QByteArray text = m_sql.text.toUtf8();
    // The last argument asks for results in text form, which value() relies on when it parses
    // them.
    std::unique_ptr<pg_result, ResultDeleter> result(
        PQexecParams(conn, text.constData(), int(sent.values.size()), sent.types.data(),
                     sent.values.data(), sent.lengths.data(), sent.formats.data(), 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw PostgresMessages::statementError(conn, result.get(), m_original);
    return result;
}

void PostgresStatement::startStream(PostgresConnection& connection)
{
    pg_conn* conn = connection.handle();
    const SentParameters sent = sentParameters();
    const QByteArray text = m_sql.text.toUtf8();
    // Sending does not wait for the server: an error in the statement itself shows up in
    // nextStreamed(). The stream's state is set only after a successful send, so a failure here
    // leaves nothing to end.
    if (!PQsendQueryParams(conn, text.constData(), int(sent.values.size()), sent.types.data(),
                           sent.values.data(), sent.lengths.data(), sent.formats.data(), 0))
        throw PostgresMessages::statementError(conn, nullptr, m_original);
    m_stream = &connection;
    m_streamed = true;
    m_described = false;
    // From here on forStatement() avoids this connection, which describe() needs for its catalog
    // queries.
    connection.setStreaming(true);
    // Has to follow the send directly: libpq accepts the mode only before the first result is
    // fetched.
    PQsetSingleRowMode(conn);
}

bool PostgresStatement::nextStreamed()
{
    // Takes the current handle, since a new connection would know nothing of this stream.
    pg_conn* conn = m_stream->currentHandle();
    std::unique_ptr<pg_result, ResultDeleter> result(PQgetResult(conn));
    const ExecStatusType status = PQresultStatus(result.get());
    // Each row arrives as a result of its own, and a last one without rows marks the end. Two rows
    // make this method return true, true and then false.
    const bool isRow = status == PGRES_SINGLE_TUPLE;
    if (!isRow && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // The error is built first, while its result and connection are at hand. Dropping
        // m_pending then makes endStream() read to the end of the failed statement instead of
        // giving up the connection.
        EEngineError error = PostgresMessages::statementError(conn, result.get(), m_original);
        m_pending.reset();
        endStream();
        throw error;
    }
    // Done on the first result of either kind, so a query without rows still gets its columns.
    if (!m_described) {
        try {
            m_columns = describe(result.get());
        } catch (...) {
            endStream();
            throw;
        }
        m_described = true;
    }
    if (isRow) {
        m_pending = std::move(result);
        return true;
    }
    m_pending.reset();
    endStream();
    return false;
}

void PostgresStatement::endStream() noexcept
{
    if (!m_stream)
        return;
    PostgresConnection& connection = *m_stream;
    // Cleared before anything else, so a second call does nothing and step() sees that the stream
    // is over.
    m_stream = nullptr;
    connection.setStreaming(false);
    // A row still held means the end has not been read, even if that row was the last one.
    if (m_pending) {
        m_pending.reset();
        m_connections->abandon(connection);
        return;
    }
    // The last result has been read; what remains is the end of the statement.
    while (PGresult* rest = PQgetResult(connection.currentHandle()))
        PQclear(rest);
}

std::vector<ColumnInfo> PostgresStatement::describe(const pg_result* pg)
{
    // The catalog is read on a connection free for it: a streaming one is busy with its rows.
    PostgresConnection& catalogConnection = statementConnection();
    PostgresCatalog& catalog = catalogConnection.catalog();
    std::vector<ColumnInfo> columns;
    const int columnCount = PQnfields(pg);
    // The table and column numbers are gathered first and handed to the catalog in one call,
    // before the loop below asks for them one by one.
    std::vector<std::pair<unsigned, int>> origins;
    for (int i = 0; i < columnCount; ++i) {
        if (PQftable(pg, i) != InvalidOid)
            origins.emplace_back(PQftable(pg, i), PQftablecol(pg, i));
    }
    catalog.learn(catalogConnection.handle(), origins);
    for (int i = 0; i < columnCount; ++i) {
        ColumnInfo& column = columns.emplace_back();
        column.name = QString::fromUtf8(PQfname(pg, i));
        // As on the embedded engine, only a column of a table has a declared type; an
        // expression's column has none, whatever type its values have.
        if (const Oid table = PQftable(pg, i); table != InvalidOid) {
            const PostgresColumnOrigin* origin =
                catalog.origin(catalogConnection.handle(), table, PQftablecol(pg, i));
            if (origin) {
                describeType(PQftype(pg, i), PQfmod(pg, i), column);
                // A date column, for example, has no case in describeType(), so the catalog's
                // "date" becomes "DATE".
                if (column.declaredType.isEmpty())
                    column.declaredType = origin->declaredType.toUpper();
                column.baseTable = origin->table;
                column.baseColumn = origin->column;
                column.primaryKey = origin->primaryKey;
                column.autoIncrement = origin->autoIncrement;
                column.updatable = true;
                // Only INTEGER columns change their type; a BIGINT numbered by the server stays
                // ftLargeint but keeps the autoIncrement mark.
                if (column.autoIncrement && column.type == TFieldType::ftInteger)
                    column.type = TFieldType::ftAutoInc;
            }
        }
    }
    return columns;
}

RowValues PostgresStatement::rowOf(const pg_result* pg, int row)
{
    const int columnCount = PQnfields(pg);
    RowValues values;
    values.reserve(size_t(columnCount));
    // The type comes from the result and not from the table, so the values of expressions are
    // converted as well.
    for (int i = 0; i < columnCount; ++i)
        values.push_back(value(pg, row, i, PQftype(pg, i)));
    return values;
}

// Works on a result of its own: a walk begun with step() keeps its row and position, and m_columns
// is not touched.
ResultSet PostgresStatement::query()
{
    const auto result = run();
    ResultSet set;
    set.columns = describe(result.get());
    const int rowCount = PQntuples(result.get());
    set.rows.reserve(size_t(rowCount));
    for (int row = 0; row < rowCount; ++row)
        set.rows.push_back(rowOf(result.get(), row));
    return set;
}

int PostgresStatement::execute()
{
    const auto result = run();
    // libpq gives an empty text for a statement that counts no rows, such as CREATE TABLE, and
    // that becomes 0.
    return QByteArray(PQcmdTuples(result.get())).toInt();
}

bool PostgresStatement::step()
{
    if (!m_ran) {
        // Set before the run, so a statement that threw is not sent again by the next step(); that
        // call returns false until reset().
        m_ran = true;
        m_position = 0;
        m_streamed = false;
        if (PostgresConnection* connection = m_connections ? m_connections->forStream() : nullptr) {
            startStream(*connection);
            return nextStreamed();
        }
        m_pending = run();
        m_columns = describe(m_pending.get());
    }
    // After the last row m_stream is null, so further calls return false without asking the
    // server.
    if (m_streamed)
        return m_stream && nextStreamed();
    if (!m_pending)
        return false;
    const size_t rowCount = size_t(PQntuples(m_pending.get()));
    // The position is 0 before the first row and rowCount + 1 after the last. With two rows the
    // calls move it to 1, 2 and 3 and return true, true, false; this test then keeps it at 3.
    if (m_position > rowCount)
        return false;
    ++m_position;
    return m_position <= rowCount;
}

RowValues PostgresStatement::row() const
{
    // Values are converted as they are read: a caller that stops after the first row (a query
    // replaced while it opens) pays for that row alone.
    if (!m_pending)
        return {};
    // A streamed result holds just the current row, whatever its place in the query.
    if (m_streamed)
        return rowOf(m_pending.get(), 0);
    if (m_position == 0 || m_position > size_t(PQntuples(m_pending.get())))
        return {};
    return rowOf(m_pending.get(), int(m_position - 1));
}

void PostgresStatement::readRow(RowValues& values) const
{
    values = row();
}

void PostgresStatement::reset()
{
    // The columns stay described, as the embedded engine's do after a reset.
    endStream();
    // Must follow endStream(), which looks at m_pending to learn whether the stream was left
    // early. Bound values are kept, so the next step() runs with the same ones.
    m_pending.reset();
    m_ran = false;
    m_streamed = false;
    m_position = 0;
}

std::vector<RowValues> PostgresStatement::fetchAll()
{
    // Runs the statement anew, whatever step() has read so far. The reset afterwards ends such a
    // walk, and it comes last so that a failed query leaves the walk as it was.
    ResultSet result = query();
    m_columns = std::move(result.columns);
    reset();
    return std::move(result.rows);
}
