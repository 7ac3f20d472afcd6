/*
 * Registers a collation that compares two UTF-8 texts by Russian rules and breaks ties by their
 * bytes. SQLite calls the comparison with a Comparer that belongs to the connection, and destroys
 * it together with the collation.
 */
#include "RussianCollation.h"

#include <QCollator>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {

// One collator per connection, with buffers for the two texts: a comparison allocates nothing
// for names of ordinary length.
struct Comparer {
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // Two buffers, since both decoded views must be alive during one comparison.
    QVarLengthArray<QChar, 256> left;
    QVarLengthArray<QChar, 256> right;

    static QStringView decoded(const void* text, int bytes, QVarLengthArray<QChar, 256>& buffer)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArrayView utf8(static_cast<const char*>(text), bytes);
        // requiredSpace() is an upper bound; the true length comes from the end pointer that the
        // decoder returns.
        buffer.resize(decoder.requiredSpace(utf8.size()));
        const QChar* end = decoder.appendToBuffer(buffer.data(), utf8);
        return QStringView(buffer.data(), end - buffer.data());
    }

    int compare(const void* a, int aBytes, const void* b, int bBytes)
    {
        const int byRules = collator.compare(decoded(a, aBytes, left), decoded(b, bBytes, right));
        if (byRules != 0)
            return byRules;
        // Zero is left for byte-identical texts only, so "=" and unique indexes under this
        // collation never merge different spellings. With a common prefix the shorter goes first:
        // 3 bytes against 5 gives -2. The length test keeps memcmp away from empty texts.
        const int shorter = std::min(aBytes, bBytes);
        const int common = shorter > 0 ? std::memcmp(a, b, size_t(shorter)) : 0;
        return common != 0 ? common : aBytes - bBytes;
    }
};

int compareSql(void* comparer, int aBytes, const void* a, int bBytes, const void* b)
{
    return static_cast<Comparer*>(comparer)->compare(a, aBytes, b, bBytes);
}

void destroy(void* comparer)
{
    delete static_cast<Comparer*>(comparer);
}

} // namespace

namespace RussianCollation {

int install(sqlite3* db)
{
    auto comparer = std::make_unique<Comparer>();
    const int rc =
        sqlite3_create_collation_v2(db, name, SQLITE_UTF8, comparer.get(), compareSql, destroy);
    // SQLite owns the comparer only once the collation is registered.
    if (rc == SQLITE_OK)
        comparer.release();
    return rc;
}

} // namespace RussianCollation
