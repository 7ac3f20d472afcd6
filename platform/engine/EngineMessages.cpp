/*
 * Builds errors ready to throw, pairing a Russian text that reads the same whichever engine failed
 * with the kind that callers branch on. Nothing is thrown here: each error is returned for the
 * caller to throw. The two foreign key errors can also carry the engine's own code and text; the
 * others leave both empty.
 */
#include "EngineMessages.h"

namespace EngineMessages {

QString cleaned(const QString& text)
{
    // Trims from the end only, so "Disk full.\r\n" becomes "Disk full" while periods inside the
    // text stay. A text of nothing but such characters comes out empty.
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (!c.isSpace() && c.category() != QChar::Other_Control && c != QLatin1Char('.'))
            break;
        --end;
    }
    return text.left(end);
}

EEngineError conflictError()
{
    return EEngineError(
        QStringLiteral(
            "Строка изменена или удалена другим пользователем после того, как была прочитана"),
        EEngineError::Kind::conflict);
}

EEngineError lostWriteNotStoredError()
{
    // The kind is connectionLost rather than commitInDoubt because the outcome is known by now, so
    // nothing is left to settle.
    return EEngineError(QStringLiteral("Соединение с сервером базы данных прервалось в момент "
                                       "сохранения: строка не сохранена. Повторите сохранение"),
                        EEngineError::Kind::connectionLost);
}

EEngineError referencedRowError(const QStringList& referringTables, const QString& nativeCode,
                                const QString& nativeText)
{
    if (referringTables.isEmpty())
        return EEngineError(QStringLiteral("Строку нельзя удалить: на неё ссылаются другие строки"),
                            EEngineError::Kind::foreignKey, nativeCode, nativeText);
    QStringList quoted;
    for (const QString& table : referringTables)
        quoted << QStringLiteral("«%1»").arg(table);
    // One table gives "таблицы «A»", two give "таблиц «A», «B»". Both parts go into a single arg
    // call, so a table name holding "%2" is not taken for a placeholder.
    return EEngineError(
        QStringLiteral("Строку нельзя удалить: на неё ссылаются строки %1 %2")
            .arg(referringTables.size() == 1 ? QStringLiteral("таблицы") : QStringLiteral("таблиц"),
                 quoted.join(QStringLiteral(", "))),
        EEngineError::Kind::foreignKey, nativeCode, nativeText);
}

EEngineError missingParentError(const QString& parentTable, const QString& nativeCode,
                                const QString& nativeText)
{
    if (parentTable.isEmpty())
        return EEngineError(
            QStringLiteral("Строка ссылается на строку другой таблицы, которой не существует"),
            EEngineError::Kind::foreignKey, nativeCode, nativeText);
    return EEngineError(
        QStringLiteral("Строка ссылается на строку таблицы «%1», которой не существует")
            .arg(parentTable),
        EEngineError::Kind::foreignKey, nativeCode, nativeText);
}

EEngineError nulCharacterError()
{
    return EEngineError(QStringLiteral("Текст не может содержать символ с кодом 0"),
                        EEngineError::Kind::typeMismatch);
}

EEngineError ownError(const QString& text)
{
    return EEngineError(cleaned(text), EEngineError::Kind::other);
}

} // namespace EngineMessages
