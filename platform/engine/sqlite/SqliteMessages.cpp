/*
 * Turns SQLite result codes into EEngineError values that carry a Russian text for the user, a
 * failure kind, the code as a decimal string and SQLite's own text. Failures on an open connection
 * go through lastError(), which settles the most precise code, words the busy and file-writing
 * failures itself and leaves the rest to userText() and its helpers. Failures to open are
 * explained by looking at the file with stat() and a trial open. Every path ends in make(), where
 * kindOf() derives the kind from the code; text and kind are chosen separately, so a newly handled
 * code may need a case in both places.
 */
#include "SqliteMessages.h"

#include "EngineMessages.h"
#include "SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries the full extended code first, then its low byte, which holds the primary code. For example
// 787 is SQLITE_CONSTRAINT_FOREIGNKEY (3 * 256 + 19) and matches at once, while 266, a read error,
// matches nothing in the first switch and is reduced to 10, SQLITE_IOERR.
EEngineError::Kind kindOf(int code, const QString& nativeText)
{
    using Kind = EEngineError::Kind;
    switch (code) {
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return Kind::foreignKey;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return Kind::unique;
    case SQLITE_CONSTRAINT_NOTNULL:
        return Kind::notNull;
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::busy;
    case SQLITE_CONSTRAINT:
        // An ON DELETE RESTRICT key reports itself as a trigger's failure; its text tells it
        // apart from other triggers.
        return nativeText.startsWith(QLatin1String("FOREIGN KEY constraint")) ? Kind::foreignKey
                                                                              : Kind::other;
    case SQLITE_TOOBIG:
        return Kind::tooLong;
    case SQLITE_MISMATCH:
        return Kind::typeMismatch;
    case SQLITE_READONLY:
        return Kind::readOnly;
    case SQLITE_FULL:
        return Kind::diskFull;
    case SQLITE_IOERR:
        return Kind::ioError;
    case SQLITE_CANTOPEN:
        return Kind::cannotOpen;
    case SQLITE_NOTADB:
        return Kind::notADatabase;
    case SQLITE_CORRUPT:
        return Kind::damagedFile;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Kind::accessDenied;
    default:
        return Kind::other;
    }
}

// `text` is what the user sees; `nativeText` what SQLite said, when it said something.
EEngineError make(const QString& text, int extendedCode, const QString& nativeText = QString())
{
    // The user's text is cleaned, but SQLite's is stored as it came; kindOf() needs its beginning
    // to recognise a foreign key.
    return EEngineError(EngineMessages::cleaned(text), kindOf(extendedCode, nativeText),
                        QString::number(extendedCode), nativeText);
}

// Jet (Access 97-2003) and ACE (Access 2007+) files carry their engine's name at offset 4.
bool isJetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // 4 bytes before the name and 15 of the name itself. A shorter file gives a shorter array,
    // which equals neither name.
    const QByteArray header = file.read(19);
    return header.mid(4) == QByteArrayLiteral("Standard Jet DB")
           || header.mid(4) == QByteArrayLiteral("Standard ACE DB");
}

QString reasonText(int error)
{
    if (error == ENOENT)
        return QStringLiteral("файл не найден");
    return SystemReason::text(error);
}

// The part of SQLite's text after "prefix: ", e.g. the column of "no such column: Год"; empty
// when the text does not have that form.
QString nameAfter(const QString& nativeText, const char* prefix)
{
    // The prefix goes into the pattern unescaped, so it must hold no characters special to a
    // regular expression. "UNIQUE constraint failed: T.a, T.b" gives "T.a, T.b": a key of several
    // columns comes back as one string. Without a match captured(1) is empty, which the callers
    // test for.
    const QRegularExpression form(QStringLiteral("^%1: (.+)$").arg(QLatin1String(prefix)));
    return form.match(nativeText).captured(1);
}

// A name as SQLite gives it ("Тарвело.Проведено"), quoted for the user's text.
QString quotedName(const QString& name)
{
    return QStringLiteral("«%1»").arg(name);
}

// A constraint's failure in the user's words; SQLite's text names the table and column.
QString constraintText(int code, const QString& nativeText)
{
    const QString notNull = nameAfter(nativeText, "NOT NULL constraint failed");
    const QString unique = nameAfter(nativeText, "UNIQUE constraint failed");
    // Needs the extended code, since the primary code 19 is the same for every constraint. When
    // SQLite's text yields no name, the case breaks out to the general sentence at the end instead
    // of showing empty quotes.
    switch (code) {
    case SQLITE_CONSTRAINT_NOTNULL:
        if (notNull.isEmpty())
            break;
        return QStringLiteral("Строка не сохранена: поле %1 должно быть заполнено")
            .arg(quotedName(notNull));
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        if (unique.isEmpty())
            break;
        return QStringLiteral("Строка не сохранена: такое значение поля %1 уже есть")
            .arg(quotedName(unique));
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("Строка не сохранена: она ссылается на строку другой таблицы, "
                              "которой не существует, или на неё ссылаются другие строки");
    case SQLITE_CONSTRAINT_CHECK:
        return QStringLiteral("Строка не сохранена: значение не прошло проверку базы данных");
    default:
        break;
    }
    return QStringLiteral("Строка не сохранена: значение нарушает ограничение базы данных");
}

// SQLite's text for a statement it cannot run, in the user's words: the missing table or column
// is named; anything else is a fault of the statement, told as such.
QString statementText(const QString& nativeText)
{
    if (const QString column = nameAfter(nativeText, "no such column"); !column.isEmpty())
        return QStringLiteral("В базе данных нет столбца %1").arg(quotedName(column));
    if (const QString table = nameAfter(nativeText, "no such table"); !table.isEmpty())
        return QStringLiteral("В базе данных нет таблицы %1").arg(quotedName(table));
    // An INSERT that names an unknown column is reported in this form, with the table's name,
    // rather than as "no such column".
    const QRegularExpression noColumnNamed(QStringLiteral("^table (.+) has no column named (.+)$"));
    if (const QRegularExpressionMatch match = noColumnNamed.match(nativeText); match.hasMatch())
        return QStringLiteral("В таблице %1 базы данных нет столбца %2")
            .arg(quotedName(match.captured(1)), quotedName(match.captured(2)));
    return QStringLiteral("База данных не может выполнить запрос программы");
}

// The user's text for a failure that lastError() does not explain with the file's name.
QString userText(int code, const QString& nativeText, const QString& file)
{
    // Chosen by the primary code, but constraintText() and the default text get the full code: the
    // first tells constraints apart by it, the second shows it to the user.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
        return QStringLiteral("Файл базы данных «%1» повреждён").arg(file);
    case SQLITE_NOTADB:
        return QStringLiteral("Файл «%1» не является базой данных").arg(file);
    case SQLITE_CONSTRAINT:
        return constraintText(code, nativeText);
    case SQLITE_TOOBIG:
        return QStringLiteral("Строка не сохранена: значение слишком велико");
    case SQLITE_MISMATCH:
        return QStringLiteral("Строка не сохранена: значение не подходит к типу столбца");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Нет прав на это действие с базой данных");
    case SQLITE_NOMEM:
        return QStringLiteral("Не хватает памяти для работы с базой данных");
    case SQLITE_INTERRUPT:
        return QStringLiteral("Действие с базой данных прервано");
    case SQLITE_SCHEMA:
        return QStringLiteral("Таблицы базы данных изменились во время запроса. Повторите попытку");
    case SQLITE_NOLFS:
        return QStringLiteral("Файл базы данных «%1» слишком велик для этой системы").arg(file);
    case SQLITE_PROTOCOL:
        return QStringLiteral("Не удалось заблокировать файл базы данных «%1». Повторите попытку")
            .arg(file);
    case SQLITE_ERROR:
        return statementText(nativeText);
    default:
        return QStringLiteral("Ошибка базы данных (код SQLite %1)").arg(code);
    }
}

// Why the file cannot be opened for reading and writing, as the system reports it.
int openErrno(const QString& path)
{
    // Without O_CREAT a missing file is reported as ENOENT and is not made by the trial.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    return errno;
}

} // namespace

namespace SqliteMessages {

using EngineMessages::cleaned;

// Must be called straight after the failure: the code and the text are read from the connection,
// where the next SQLite call may replace them. With a null `db` the answer rests on `rc` alone,
// and the text comes from sqlite3_errstr().
EEngineError lastError(sqlite3* db, int rc)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    // The connection's extended code is used when it refines `rc`: with rc 19 and 787 on the
    // connection the result is 787. If the connection remembers a failure of another sort, say 19
    // while rc is 5, `rc` wins.
    const int code = (extended & 0xff) == (rc & 0xff) ? extended : rc;
    QString native = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (cleaned(native).isEmpty())
        native = QString::fromUtf8(sqlite3_errstr(code));
    // Handled before the file's name is looked up, as this text does not need it; openError()
    // relies on that when it passes no connection.
    if ((code & 0xff) == SQLITE_BUSY)
        return make(QStringLiteral(
                        "Файл базы данных занят: другая копия программы сейчас записывает в него. "
                        "Повторите попытку"),
                    code, native);
    // The name is null or empty when the connection has no file, as with a database in memory; the
    // texts then use a fixed name.
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = name && *name ? QString::fromUtf8(name) : QStringLiteral("db.mdb");
    // These four concern writing the file and are worded as a change that was not saved. The other
    // codes go on to userText().
    switch (code & 0xff) {
    case SQLITE_FULL:
        return make(
            QStringLiteral(
                "Изменение не сохранено: на диске не осталось места для файла базы данных «%1»")
                .arg(file),
            code, native);
    case SQLITE_IOERR:
        return make(QStringLiteral("Изменение не сохранено: ошибка записи в файл базы данных «%1» "
                                   "(файл или диск недоступен для записи)")
                        .arg(file),
                    code, native);
    case SQLITE_CANTOPEN:
        return make(
            QStringLiteral(
                "Изменение не сохранено: нет права на запись в папку файла базы данных «%1»")
                .arg(file),
            code, native);
    case SQLITE_READONLY:
        return make(QStringLiteral(
                        "Изменение не сохранено: файл базы данных «%1» доступен только для чтения")
                        .arg(file),
                    code, native);
    default:
        break;
    }
    // The patterns in userText() are matched against the cleaned text, while the error keeps the
    // raw one.
    return make(userText(code, cleaned(native), file), code, native);
}

// The checks run from the most specific cause to the least, and the first that fits gives the
// text. Each result still carries `rc`, so the kind follows SQLite's code and not what was found
// on disk.
EEngineError openError(const QString& absolutePath, int rc)
{
    // SQLite has read the file by then, so the checks of existence and access below would find
    // nothing to report.
    if ((rc & 0xff) == SQLITE_NOTADB) {
        if (isJetFile(absolutePath))
            return make(
                QStringLiteral(
                    "Файл «%1» — база данных Jet/Access; эта программа хранит данные в формате "
                    "SQLite")
                    .arg(absolutePath),
                rc);
        return make(QStringLiteral("Файл «%1» не является базой данных").arg(absolutePath), rc);
    }
    if ((rc & 0xff) == SQLITE_BUSY)
        return lastError(nullptr, rc);

    struct stat info {};
    if (::stat(QFile::encodeName(absolutePath).constData(), &info) != 0) {
        // ENOTDIR means that a part of the path before the last is not a folder, so the file
        // cannot exist there either.
        if (errno == ENOENT || errno == ENOTDIR)
            return make(QStringLiteral("Файл базы данных «%1» не найден").arg(absolutePath), rc);
        return make(QStringLiteral("Нет доступа к файлу базы данных «%1»: %2")
                        .arg(absolutePath, reasonText(errno)),
                    rc);
    }
    // Tested before the trial open, which would fail on a folder too, but with a less direct
    // reason.
    if (S_ISDIR(info.st_mode))
        return make(QStringLiteral("«%1» — папка, а не файл базы данных").arg(absolutePath), rc);
    if (const int error = openErrno(absolutePath))
        return make(QStringLiteral("Нет доступа к файлу базы данных «%1»: %2")
                        .arg(absolutePath, reasonText(error)),
                    rc);
    // The file exists and the system opens it for writing, so SQLite's code is the one clue left
    // to show.
    return make(QStringLiteral("Не удаётся открыть файл базы данных «%1» (код SQLite %2)")
                    .arg(absolutePath)
                    .arg(rc),
                rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

EEngineError readOnlyError(const QString& absolutePath)
{
    // The trial open may succeed although SQLite got the file read-only; the text then gives the
    // general reason, lack of write permission.
    const int error = openErrno(absolutePath);
    return make(
        QStringLiteral("Файл базы данных «%1» открыт только для чтения: %2")
            .arg(absolutePath, error ? reasonText(error) : QStringLiteral("нет прав на запись")),
        SQLITE_READONLY);
}

// Uses SQLITE_NOTADB, so callers see the same kind, notADatabase, as for a file with foreign
// content.
EEngineError emptyFileError(const QString& absolutePath)
{
    return make(QStringLiteral("Файл «%1» пуст и не является базой данных").arg(absolutePath),
                SQLITE_NOTADB);
}

} // namespace SqliteMessages
