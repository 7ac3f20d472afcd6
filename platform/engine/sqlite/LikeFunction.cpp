/*
 * Registers a replacement for SQLite's like() on a connection and offers the same test to C++
 * callers. Both ways in fold pattern and text to case-folded code points and hand them to one
 * matcher, so they follow the same rules. The SQL way also handles NULL arguments, checks the
 * escape and keeps the folded pattern between rows.
 */
#include "LikeFunction.h"

#include <QList>
#include <sqlite3.h>
#include <string>

namespace {

using Folded = std::u32string;

Folded fold(const QString& text)
{
    // Code points, not UTF-16 units: a character stored as a surrogate pair counts as one for "_".
    const QList<uint> ucs4 = text.toCaseFolded().toUcs4();
    return Folded(ucs4.begin(), ucs4.end());
}

// Greedy match with one backtrack point: the last "%" seen is retried one character further on
// each mismatch, which is enough since "%" can absorb any run.
bool matchFolded(const Folded& pattern, const Folded& text, char32_t escape, bool hasEscape)
{
    size_t p = 0, s = 0;
    size_t starPattern = Folded::npos, starText = 0;
    while (s < text.size()) {
        if (p < pattern.size()) {
            const char32_t c = pattern[p];
            // An escape consumes two pattern positions and one of text. If the next character
            // differs, or the pattern ends here, this counts as a mismatch and goes to the
            // backtrack below.
            if (hasEscape && c == escape) {
                if (p + 1 < pattern.size() && pattern[p + 1] == text[s]) {
                    p += 2;
                    ++s;
                    continue;
                }
            } else if (c == U'%') {
                starPattern = ++p;
                starText = s;
                continue;
            } else if (c == U'_' || c == text[s]) {
                ++p;
                ++s;
                continue;
            }
        }
        if (starPattern == Folded::npos)
            return false;
        // For "%ab" on "aab", "b" fails against the second "a"; the text restarts at position 1
        // and the match succeeds.
        p = starPattern;
        s = ++starText;
    }
    // The text is used up, so what remains of the pattern may only be "%", each matching an empty
    // run.
    while (p < pattern.size() && pattern[p] == U'%')
        ++p;
    return p == pattern.size();
}

QString argumentText(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value));
}

void likeSql(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // As in SQL, a NULL pattern, text or escape gives NULL, not false.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    char32_t escape = 0;
    const bool hasEscape = argc == 3;
    if (hasEscape) {
        const Folded escapeText = fold(argumentText(argv[2]));
        if (escapeText.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = escapeText.front();
    }
    // The pattern is usually one bound value for the whole statement: fold it once. SQLite may
    // drop the cached copy at any time, even at once, so this call keeps its own.
    const auto* pattern = static_cast<const Folded*>(sqlite3_get_auxdata(context, 0));
    Folded folded;
    if (!pattern) {
        folded = fold(argumentText(argv[0]));
        sqlite3_set_auxdata(context, 0, new Folded(folded),
                            [](void* data) { delete static_cast<Folded*>(data); });
        pattern = &folded;
    }
    sqlite3_result_int(
        context, matchFolded(*pattern, fold(argumentText(argv[1])), escape, hasEscape) ? 1 : 0);
}

} // namespace

namespace LikeFunction {

int install(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeSql, nullptr, nullptr,
                                        nullptr);
    // SQLite keeps the two argument counts as separate functions, so both are replaced; otherwise
    // LIKE with ESCAPE would still fold only ASCII.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeSql, nullptr, nullptr,
                                        nullptr);
    return rc;
}

bool matches(const QString& pattern, const QString& text, QChar escape)
{
    const Folded folded = fold(QString(escape));
    return matchFolded(fold(pattern), fold(text), escape.isNull() ? 0 : folded.front(),
                       !escape.isNull());
}

} // namespace LikeFunction
