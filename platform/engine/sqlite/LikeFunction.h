#pragma once
// SQL's LIKE for the connection, Unicode-aware: letters compare case-insensitively in every
// script (SQLite's own LIKE folds only ASCII), "%" matches any run of characters, "_" any one.

#include <QString>

struct sqlite3;

namespace LikeFunction {

// Replaces like(pattern, text) and like(pattern, text, escape) on `db`; returns SQLite's code.
int install(sqlite3* db);

// Whether `text` matches `pattern`; `escape` (when not null) makes the character after it literal.
bool matches(const QString& pattern, const QString& text, QChar escape = QChar());

} // namespace LikeFunction
