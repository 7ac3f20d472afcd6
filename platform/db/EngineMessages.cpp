/*
 * Builds the EEngineError objects for database failures, with texts meant for the user. Each one
 * passes through make(), which cleans the text and splits the result code. Failures on a working
 * connection are explained from SQLite's codes, while a failed open is explained by examining the
 * file itself. The functions return the error and leave the throwing to the caller.
 */
#include "EngineMessages.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The low byte of an extended code is the primary code: 787 (SQLITE_CONSTRAINT_FOREIGNKEY) gives
// 787 & 0xff = 19 (SQLITE_CONSTRAINT). Both are kept, so callers can test broadly or exactly.
EEngineError make(const QString& text, int extendedCode)
{
    return EEngineError(EngineMessages::cleaned(text), extendedCode & 0xff, extendedCode);
}

// Jet (Access 97-2003) and ACE (Access 2007+) files carry their engine's name at offset 4.
bool isJetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // 19 bytes are the 4 before the name plus its 15 characters. A shorter file gives a shorter
    // header, which matches neither name.
    const QByteArray header = file.read(19);
    return header.mid(4) == QByteArrayLiteral("Standard Jet DB")
           || header.mid(4) == QByteArrayLiteral("Standard ACE DB");
}

QString reasonText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("отказано в доступе");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case ENOENT:
        return QStringLiteral("файл не найден");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Why the file cannot be opened for reading and writing, as the system reports it.
int openErrno(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    return errno;
}

} // namespace

namespace EngineMessages {

// Works from the end only, so "disk I/O error. \n" becomes "disk I/O error" and periods inside the
// text stay. A text made of nothing else becomes empty, which lastError() uses to detect a useless
// message.
QString cleaned(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (!c.isSpace() && c.category() != QChar::Other_Control && c != QLatin1Char('.'))
            break;
        --end;
    }
    return text.left(end);
}

EEngineError lastError(sqlite3* db, int rc)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    // The connection's extended code is used only if it belongs to the same primary error as rc.
    // With rc 5 (SQLITE_BUSY), 261 is accepted because 261 & 0xff = 5, but 787 is refused and rc
    // itself is kept.
    const int code = (extended & 0xff) == (rc & 0xff) ? extended : rc;
    // Handled before the file name is looked up, because this text names no file; openError()
    // therefore can come here without a connection.
    if ((code & 0xff) == SQLITE_BUSY)
        return make(QStringLiteral(
                        "Файл базы данных занят: другая копия программы сейчас записывает в него. "
                        "Повторите попытку"),
                    code);
    // SQLite gives no file name for an in-memory or temporary database, so a fixed name stands in.
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = name && *name ? QString::fromUtf8(name) : QStringLiteral("db.mdb");
    switch (code & 0xff) {
    case SQLITE_FULL:
        return make(
            QStringLiteral(
                "Изменение не сохранено: на диске не осталось места для файла базы данных «%1»")
                .arg(file),
            code);
    case SQLITE_IOERR:
        return make(QStringLiteral("Изменение не сохранено: ошибка записи в файл базы данных «%1» "
                                   "(файл или диск недоступен для записи)")
                        .arg(file),
                    code);
    case SQLITE_CANTOPEN:
        return make(
            QStringLiteral(
                "Изменение не сохранено: нет права на запись в папку файла базы данных «%1»")
                .arg(file),
            code);
    case SQLITE_READONLY:
        return make(QStringLiteral(
                        "Изменение не сохранено: файл базы данных «%1» доступен только для чтения")
                        .arg(file),
                    code);
    default:
        break;
    }
    // Takes the connection's message first, then the general text for the code, and at last the
    // bare code in hexadecimal: 19 would read "OLE error 00000013".
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (cleaned(text).isEmpty())
        text = QString::fromUtf8(sqlite3_errstr(code));
    if (cleaned(text).isEmpty())
        text = QString::asprintf("OLE error %.8x", unsigned(code));
    return make(text, code);
}

// The result codes that already tell the cause are settled first. Then the file is examined from
// the general to the particular: whether it exists, whether it is a folder, whether it opens.
// SQLite's own text is used only when none of this explains the failure.
EEngineError openError(const QString& absolutePath, int rc)
{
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
        // Both strings go into one arg() call, so a path that itself contains "%2" is not taken
        // for a marker.
        return make(QStringLiteral("Нет доступа к файлу базы данных «%1»: %2")
                        .arg(absolutePath, reasonText(errno)),
                    rc);
    }
    // Must precede the trial open, which also fails on a folder but would report it as an access
    // problem.
    if (S_ISDIR(info.st_mode))
        return make(QStringLiteral("«%1» — папка, а не файл базы данных").arg(absolutePath), rc);
    if (const int error = openErrno(absolutePath))
        return make(QStringLiteral("Нет доступа к файлу базы данных «%1»: %2")
                        .arg(absolutePath, reasonText(error)),
                    rc);
    return make(QStringLiteral("Не удаётся открыть файл базы данных «%1»: %2")
                    .arg(absolutePath, QString::fromUtf8(sqlite3_errstr(rc))),
                rc);
}

EEngineError readOnlyError(const QString& absolutePath)
{
    // The trial open may succeed even though the connection is read-only; error is then 0 and a
    // general reason is given.
    const int error = openErrno(absolutePath);
    return make(
        QStringLiteral("Файл базы данных «%1» открыт только для чтения: %2")
            .arg(absolutePath, error ? reasonText(error) : QStringLiteral("нет прав на запись")),
        SQLITE_READONLY);
}

EEngineError emptyFileError(const QString& absolutePath)
{
    return make(QStringLiteral("Файл «%1» пуст и не является базой данных").arg(absolutePath),
                SQLITE_NOTADB);
}

EEngineError conflictError()
{
    return make(
        QStringLiteral(
            "Строка изменена или удалена другим пользователем после того, как была прочитана"),
        SQLITE_ABORT);
}

EEngineError referencedRowError(const QStringList& referringTables, int extendedCode)
{
    if (referringTables.isEmpty())
        return make(QStringLiteral("Строку нельзя удалить: на неё ссылаются другие строки"),
                    extendedCode);
    QStringList quoted;
    for (const QString& table : referringTables)
        quoted << QStringLiteral("«%1»").arg(table);
    // The noun agrees with the number of tables: singular for one, plural for two or more, whose
    // quoted names are joined by commas.
    return make(
        QStringLiteral("Строку нельзя удалить: на неё ссылаются строки %1 %2")
            .arg(referringTables.size() == 1 ? QStringLiteral("таблицы") : QStringLiteral("таблиц"),
                 quoted.join(QStringLiteral(", "))),
        extendedCode);
}

EEngineError missingParentError(const QString& parentTable, int extendedCode)
{
    if (parentTable.isEmpty())
        return make(
            QStringLiteral("Строка ссылается на строку другой таблицы, которой не существует"),
            extendedCode);
    return make(QStringLiteral("Строка ссылается на строку таблицы «%1», которой не существует")
                    .arg(parentTable),
                extendedCode);
}

EEngineError ownError(const QString& text)
{
    return make(text, SQLITE_ERROR);
}

bool isBusy(const EEngineError& error)
{
    // Compares the primary code, so every extended form of SQLITE_BUSY counts as well.
    return error.code() == SQLITE_BUSY;
}

} // namespace EngineMessages
