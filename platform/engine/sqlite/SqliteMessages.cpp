#include "SqliteMessages.h"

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
    return EEngineError(EngineMessages::cleaned(text), kindOf(extendedCode, nativeText),
                        QString::number(extendedCode), nativeText);
}

// Jet (Access 97-2003) and ACE (Access 2007+) files carry their engine's name at offset 4.
bool isJetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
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

namespace SqliteMessages {

using EngineMessages::cleaned;

EEngineError lastError(sqlite3* db, int rc)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const int code = (extended & 0xff) == (rc & 0xff) ? extended : rc;
    QString native = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (cleaned(native).isEmpty())
        native = QString::fromUtf8(sqlite3_errstr(code));
    if ((code & 0xff) == SQLITE_BUSY)
        return make(QStringLiteral(
                        "Файл базы данных занят: другая копия программы сейчас записывает в него. "
                        "Повторите попытку"),
                    code, native);
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString file = name && *name ? QString::fromUtf8(name) : QStringLiteral("db.mdb");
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
    const QString text =
        cleaned(native).isEmpty() ? QString::asprintf("OLE error %.8x", unsigned(code)) : native;
    return make(text, code, native);
}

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
        if (errno == ENOENT || errno == ENOTDIR)
            return make(QStringLiteral("Файл базы данных «%1» не найден").arg(absolutePath), rc);
        return make(QStringLiteral("Нет доступа к файлу базы данных «%1»: %2")
                        .arg(absolutePath, reasonText(errno)),
                    rc);
    }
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

} // namespace SqliteMessages
