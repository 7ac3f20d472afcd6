/*
 * Gives each write a lasting name by which the session can run it again. of() hands out the name,
 * parsed() marks it as known to the server, and forget() or clear() drops it; all find the entry
 * by the same key.
 */
#include "PostgresNamedWrites.h"

#include "PostgresWriteWithId.h"

QByteArray PostgresNamedWrites::keyOf(const QByteArray& text, int count, const unsigned* types)
{
    QByteArray key = text;
    // The zero byte parts the text from the raw bytes of the types.
    key.append('\0');
    if (count > 0)
        key.append(reinterpret_cast<const char*>(types),
                   qsizetype(count) * qsizetype(sizeof *types));
    return key;
}

PostgresNamedWrites::Write PostgresNamedWrites::of(const QByteArray& text, int count,
                                                   const unsigned* types)
{
    const QByteArray key = keyOf(text, count, types);
    if (const auto found = m_writes.constFind(key); found != m_writes.cend())
        return *found;
    Write write{PostgresWriteWithId::asked(text), QByteArray(), false};
    if (write.text.isEmpty() || m_writes.size() >= kKept)
        return write;
    // The counter is not reset by forget() or clear(), so a dropped name does not come back.
    write.name = "tarvelo_write_" + QByteArray::number(++m_named);
    return *m_writes.insert(key, write);
}

void PostgresNamedWrites::parsed(const QByteArray& text, int count, const unsigned* types)
{
    if (const auto found = m_writes.find(keyOf(text, count, types)); found != m_writes.end())
        found->parsed = true;
}

void PostgresNamedWrites::forget(const QByteArray& text, int count, const unsigned* types)
{
    m_writes.remove(keyOf(text, count, types));
}

void PostgresNamedWrites::clear()
{
    m_writes.clear();
}
