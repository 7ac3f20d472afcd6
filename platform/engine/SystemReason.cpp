/*
 * Maps an error number to a fixed phrase through one switch, with some related numbers sharing a
 * phrase. It works on the number passed in and does not read errno, so the caller has to save
 * errno before another call can change it. Numbers without a phrase of their own get a general one
 * that names the error.
 */
#include "SystemReason.h"

#include <cerrno>
#include <cstring>

namespace SystemReason {

QString text(int systemError)
{
    switch (systemError) {
    case ENOSPC:
        return QStringLiteral("на диске не осталось места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
    case EACCES:
    case EPERM:
        return QStringLiteral("отказано в доступе");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case ENOTDIR:
        return QStringLiteral("часть пути — не папка");
    case ENOENT:
        return QStringLiteral("нет такого файла или папки");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ELOOP:
        return QStringLiteral("в пути слишком много символических ссылок");
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода на диске");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят");
    case EXDEV:
        return QStringLiteral("файлы на разных файловых системах");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    default: {
        // The symbolic name (EPROTO, ...) says more to whoever reads it on than a bare number.
        const char* name = strerrorname_np(systemError);
        // strerrorname_np gives null for a number it does not know, and then the number itself is
        // shown; EPROTO ends the phrase as "EPROTO", an unknown 9999 as "9999".
        return QStringLiteral("ошибка операционной системы %1")
            .arg(name ? QString::fromLatin1(name) : QString::number(systemError));
    }
    }
}

} // namespace SystemReason
