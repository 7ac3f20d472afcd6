/*
 * Turns libpq's failures into EEngineError: a text for the user, a kind the callers branch on, the
 * SQLSTATE and the native text. A failed connection has no result to read, so connectError() and
 * connectReason() search libpq's message for known fragments. A failed statement is sorted by its
 * SQLSTATE first, and by the connection's state only when no known code was found. In both, the
 * tests run from the specific to the general, so their order decides which text the user sees. The
 * remaining functions word the outcomes of a silent server or a lost commit.
 */
#include "PostgresMessages.h"

#include "EngineMessages.h"
#include "PostgresSilence.h"

#include <QDir>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace {

using Kind = EEngineError::Kind;

// Only the text for the user goes through cleaned() here; the state and the native text are stored
// as given, and stay empty for failures the server did not report itself.
EEngineError make(const QString& text, Kind kind, const QString& state = QString(),
                  const QString& nativeText = QString())
{
    return EEngineError(EngineMessages::cleaned(text), kind, state, nativeText);
}

QString cleanedLibpqText(const char* text)
{
    // libpq's texts run over several lines, the first saying what failed, the rest hints.
    QString result = QString::fromUtf8(text ? text : "").trimmed();
    // Trimmed beforehand, so the line break that ends libpq's text leaves no "; " behind.
    // "connection failed\n\tIs it running?\n" becomes "connection failed; Is it running?".
    result.replace(QRegularExpression(QStringLiteral("\\s*\\n\\s*")), QStringLiteral("; "));
    return EngineMessages::cleaned(result);
}

// The text between the first pair of double quotes, or an empty string when there is none.
QString firstQuoted(const QString& text)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\"([^\"]*)\"")).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The last quoted part, because a key's value may hold quotes of its own: in `Key (code)=("a") is
// not present in table "clients".` the matches are "a" and then "clients", and "clients" is
// returned.
QString lastQuoted(const QString& text)
{
    QString found;
    auto matches = QRegularExpression(QStringLiteral("\"([^\"]*)\"")).globalMatch(text);
    while (matches.hasNext())
        found = matches.next().captured(1);
    return found;
}

// libpq's reason for a failed connection in the user's words; libpq's own text when it is
// none of the usual ones.
QString connectReason(const QString& raw)
{
    struct Known {
        const char* fragment;
        const char* reason;
    };
    // The first fragment found wins. The fragments are English, so a message in another language
    // matches none of them and is shown as libpq wrote it.
    static const Known known[] = {
        {"No such file or directory", "сервер не запущен: сокета нет"},
        {"Connection refused",
         "сервер не принимает подключения (он не запущен или указан не тот порт)"},
        {"could not translate host name", "имя сервера не найдено"},
        {"timeout expired", "сервер не ответил вовремя"},
        {"Connection timed out", "сервер не ответил вовремя"},
        {"No route to host", "сеть до сервера недоступна"},
        {"Network is unreachable", "сеть до сервера недоступна"},
        {"Permission denied", "нет доступа к сокету сервера"},
        {"no pg_hba.conf entry",
         "сервер не разрешает этому пользователю подключаться отсюда (pg_hba.conf)"},
        {"the database system is starting up",
         "сервер запускается; повторите попытку через минуту"},
        {"the database system is shutting down", "сервер останавливается"},
        {"the database system is in recovery mode",
         "сервер восстанавливается после сбоя; повторите попытку позже"},
        {"server closed the connection unexpectedly", "сервер неожиданно закрыл соединение"},
    };
    for (const Known& k : known) {
        if (raw.contains(QLatin1String(k.fragment)))
            return QString::fromUtf8(k.reason);
    }
    // The search for the name starts at `database "`, since the message may quote the host
    // earlier: from `connection to server at "db1", port 5432 failed: FATAL: database "shop" does
    // not exist` the whole text would give "db1", the cut one gives "shop".
    if (raw.contains(QLatin1String("database \"")) && raw.contains(QLatin1String("does not exist")))
        return QStringLiteral("базы данных «%1» на сервере нет")
            .arg(firstQuoted(raw.mid(raw.indexOf("database \""))));
    // Cut at `role "` for the same reason as the database's name above.
    if (raw.contains(QLatin1String("role \"")) && raw.contains(QLatin1String("does not exist")))
        return QStringLiteral("пользователя «%1» на сервере нет")
            .arg(firstQuoted(raw.mid(raw.indexOf("role \""))));
    // Here the first quoted name is the service's: libpq looks the service up before it has a host
    // to name.
    if (raw.contains(QLatin1String("definition of service")))
        return QStringLiteral("служба «%1» не описана в файле pg_service.conf")
            .arg(firstQuoted(raw));
    // The raw text stays in the message, as only it tells which part of the connection string was
    // refused.
    if (raw.contains(QLatin1String("invalid connection option"))
        || raw.contains(QLatin1String("missing \"=\""))
        || raw.contains(QLatin1String("invalid URI")))
        return QStringLiteral("строка подключения неверна: %1").arg(raw);
    // Tested late because "SSL" is a broad sign: a refusal by pg_hba.conf may mention "SSL off"
    // too, and the table above has by then given it its proper reason.
    if (raw.contains(QLatin1String("SSL")) || raw.contains(QLatin1String("certificate")))
        return QStringLiteral("защищённое соединение (TLS) не установлено: %1").arg(raw);
    return raw;
}

// A missing result and a missing field both give an empty string, so statementError() can read its
// fields before it knows whether the server answered at all.
QString field(const pg_result* result, int code)
{
    const char* value = result ? PQresultErrorField(result, code) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// Goes by the statement's first word alone, in any letter case and after any leading spaces.
bool isDelete(const QString& sql)
{
    return sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
}

} // namespace

namespace PostgresMessages {

// Null or empty answers from libpq are replaced by the default port and socket folder. A host
// beginning with "/" or "@" is a socket: "/tmp" with port 5433 gives "/tmp/.s.PGSQL.5433".
QString placeOf(pg_conn* conn)
{
    QString host = QString::fromUtf8(PQhost(conn) ? PQhost(conn) : "");
    const QString port = QString::fromUtf8(PQport(conn) && *PQport(conn) ? PQport(conn) : "5432");
    if (host.isEmpty())
        host = QStringLiteral("/var/run/postgresql");
    if (host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')))
        return QStringLiteral("сокет «%1/.s.PGSQL.%2»").arg(host, port);
    return QStringLiteral("сервер «%1», порт %2").arg(host, port);
}

QString passwordFileOf(pg_conn* conn)
{
    // PQconninfo() allocates the array, which ends with a null keyword. The path is copied into a
    // QString before the array is freed, so it outlives it; a null array just leads on to the
    // environment.
    if (PQconninfoOption* options = PQconninfo(conn)) {
        QString file;
        for (PQconninfoOption* option = options; option->keyword; ++option) {
            if (qstrcmp(option->keyword, "passfile") == 0 && option->val && *option->val)
                file = QString::fromUtf8(option->val);
        }
        PQconninfoFree(options);
        if (!file.isEmpty())
            return file;
    }
    const QByteArray fromEnvironment = qgetenv("PGPASSFILE");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

// The two password cases come first, as they need the password file in their text; then silence,
// and last all the other reasons through connectReason().
EEngineError connectError(pg_conn* conn)
{
    const QString raw = cleanedLibpqText(PQerrorMessage(conn));
    const QString user = QString::fromUtf8(PQuser(conn) ? PQuser(conn) : "");
    const QString passwordFile = passwordFileOf(conn);
    // True when the server asked for a password and libpq had none to send.
    if (PQconnectionNeedsPassword(conn))
        return make(
            QStringLiteral(
                "Сервер базы данных (%1) требует пароль пользователя «%2», а в файле паролей «%3» "
                "его нет. Добавьте в этот файл строку "
                "сервер:порт:база:пользователь:пароль (права файла 0600)")
                .arg(placeOf(conn), user, passwordFile),
            Kind::accessDenied, QString(), raw);
    // That a password was used does not prove it wrong: a login may succeed and the connection
    // still fail on a missing database. So the text must speak of authentication too, otherwise
    // the reason is sought below.
    if (PQconnectionUsedPassword(conn) && raw.contains(QLatin1String("authentication failed")))
        return make(
            QStringLiteral(
                "Сервер базы данных (%1) отклонил вход пользователя «%2»: пароль не подошёл. "
                "Пароль берётся из файла паролей «%3»")
                .arg(placeOf(conn), user, passwordFile),
            Kind::accessDenied, QString(), raw);
    // No answer within the connect's time-out: the server may be there, silent.
    if (raw.contains(QLatin1String("timeout expired")))
        return silentServerError(conn);
    // "timeout expired" has been dealt with above; its entry in connectReason() serves
    // statementError(), which uses the same table.
    return make(QStringLiteral("Не удаётся подключиться к серверу базы данных (%1): %2")
                    .arg(placeOf(conn), connectReason(raw)),
                Kind::cannotOpen, QString(), raw);
}

// The SQLSTATE tests come before the look at the connection, so a server that named its reason
// before the connection broke is quoted with that reason.
EEngineError statementError(pg_conn* conn, const pg_result* result, const QString& sql)
{
    const QString state = field(result, PG_DIAG_SQLSTATE);
    const QString table = field(result, PG_DIAG_TABLE_NAME);
    const QString primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    // One code covers both sides of a foreign key, a parent that is still referenced and a parent
    // that does not exist; the statement's text tells them apart.
    if (state == QLatin1String("23503")) {
        if (isDelete(sql))
            return EngineMessages::referencedRowError(
                table.isEmpty() ? QStringList() : QStringList{table}, state, primary);
        // The result's table field names the table that holds the foreign key, not the parent. The
        // parent stands only in the detail, as its last quoted name.
        return EngineMessages::missingParentError(lastQuoted(field(result, PG_DIAG_MESSAGE_DETAIL)),
                                                  state, primary);
    }
    if (state == QLatin1String("23505"))
        return make(
            QStringLiteral(
                "Строка не сохранена: в таблице «%1» уже есть строка с таким значением (%2)")
                .arg(table, field(result, PG_DIAG_CONSTRAINT_NAME)),
            Kind::unique, state, primary);
    if (state == QLatin1String("23502"))
        return make(
            QStringLiteral("Строка не сохранена: поле «%1» таблицы «%2» должно быть заполнено")
                .arg(field(result, PG_DIAG_COLUMN_NAME), table),
            Kind::notNull, state, primary);
    // The server names no column for this code, so its own message, which tells the type and its
    // length, goes into the text.
    if (state == QLatin1String("22001"))
        return make(
            QStringLiteral("Строка не сохранена: значение длиннее, чем вмещает столбец (%1)")
                .arg(field(result, PG_DIAG_MESSAGE_PRIMARY)),
            Kind::tooLong, state, primary);
    // A text that cannot be read as the column's type, or a number outside its range.
    if (state == QLatin1String("22P02") || state == QLatin1String("22003"))
        return make(QStringLiteral("Строка не сохранена: значение не подходит к типу столбца (%1)")
                        .arg(field(result, PG_DIAG_MESSAGE_PRIMARY)),
                    Kind::typeMismatch, state, primary);
    // The server's announcement that it is stopping. Tested before PQstatus(), which would only
    // yield the general text about a lost connection.
    if (state == QLatin1String("57P01") || state == QLatin1String("57P02"))
        return make(QStringLiteral("Сервер базы данных (%1) остановлен, соединение с ним прервано. "
                                   "Повторите действие, когда сервер снова будет запущен")
                        .arg(placeOf(conn)),
                    Kind::connectionLost, state, primary);
    if (state == QLatin1String("55P03"))
        return make(QStringLiteral("Данные заняты: другая копия программы или другой пользователь "
                                   "сервера сейчас изменяет их. Повторите попытку"),
                    Kind::busy, state, primary);
    // A failed serialization or a deadlock: the server undid the transaction, and the same action
    // may succeed when repeated, hence Kind::busy.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return make(
            QStringLiteral("Строка сейчас занята другой копией программы. Повторите попытку"),
            Kind::busy, state, primary);
    if (state == QLatin1String("42501"))
        return make(QStringLiteral("У пользователя «%1» нет прав на это действие: %2")
                        .arg(QString::fromUtf8(PQuser(conn) ? PQuser(conn) : ""),
                             field(result, PG_DIAG_MESSAGE_PRIMARY)),
                    Kind::accessDenied, state, primary);
    // When the connection breaks there may be no result, so the state is empty and none of the
    // codes above matched; the reason then comes from the connection's own message.
    if (PQstatus(conn) == CONNECTION_BAD)
        return make(QStringLiteral("Соединение с сервером базы данных (%1) потеряно: %2. "
                                   "Повторите действие, когда сервер снова будет доступен")
                        .arg(placeOf(conn), connectReason(cleanedLibpqText(PQerrorMessage(conn)))),
                    Kind::connectionLost, state, primary);
    // Without a primary message, libpq's text for the connection takes its place, both for the
    // user and as the native text.
    const QString text = primary.isEmpty() ? cleanedLibpqText(PQerrorMessage(conn)) : primary;
    return make(text, Kind::other, state, text);
}

// The text tells the user to save again, so this may be used only once the server has said that
// the transaction is not committed; otherwise the row could be stored twice.
EEngineError commitNotDoneError(pg_conn* conn)
{
    return make(QStringLiteral("Соединение с сервером базы данных (%1) прервалось в момент "
                               "сохранения: строка не сохранена. Повторите сохранение")
                    .arg(placeOf(conn)),
                Kind::connectionLost);
}

EEngineError commitInDoubtError(const QString& reason)
{
    // The reason is often another error's whole message, so it is cleaned before it is put between
    // the brackets.
    return make(QStringLiteral("Соединение с сервером базы данных прервалось в момент сохранения, "
                               "и узнать, сохранена ли строка, сейчас нельзя (%1). Строка, "
                               "возможно, сохранена, а возможно, и нет. Введённые значения "
                               "остались: сохраните строку ещё раз, когда сервер будет доступен, "
                               "— программа сначала проверит, не сохранена ли она уже")
                    .arg(EngineMessages::cleaned(reason)),
                Kind::commitInDoubt);
}

EEngineError silentServerError(pg_conn* conn)
{
    // The limit needs an arg() call of its own, as the form with several arguments takes only
    // strings.
    return make(QStringLiteral("Сервер не отвечает (%1): ответа нет уже %2 с, соединение с ним "
                               "закрыто. Введённые значения остались. Проверьте сеть и сервер и "
                               "повторите действие: программа подключится заново")
                    .arg(placeOf(conn))
                    .arg(PostgresSilence::connectLimitSeconds),
                Kind::connectionLost);
}

// The kind is what sets this apart from silentServerError(): PostgresEngine::commit() keeps the
// transaction's id only for Kind::commitInDoubt, and stored() passes that kind on as it is.
EEngineError silentCommitError(pg_conn* conn)
{
    return make(QStringLiteral("Сервер не отвечает (%1): ответа на сохранение нет уже %2 с, "
                               "соединение с ним закрыто, и узнать, сохранена ли строка, сейчас "
                               "нельзя. Введённые значения остались: сохраните строку ещё раз, "
                               "когда сервер будет доступен, — программа сначала проверит, не "
                               "сохранена ли она уже")
                    .arg(placeOf(conn))
                    .arg(PostgresSilence::connectLimitSeconds),
                Kind::commitInDoubt);
}

EEngineError ownError(const QString& text)
{
    return make(text, Kind::other);
}

} // namespace PostgresMessages
