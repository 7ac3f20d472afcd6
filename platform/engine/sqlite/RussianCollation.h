#pragma once
// The collation RUSSIAN for the connection: texts in the order a Russian reader expects (ICU's
// Russian rules through QCollator: Ё with Е, Cyrillic before Latin, letter case deciding only
// between texts that are otherwise alike), texts that the rules find alike in the order of their
// bytes. The server's ICU collation "ru-x-icu" orders the same way.

struct sqlite3;

namespace RussianCollation {

// The collation's name as statements write it: "ORDER BY ФИО COLLATE RUSSIAN".
inline const char* const name = "RUSSIAN";

// Registers the collation on `db`; returns SQLite's code.
int install(sqlite3* db);

} // namespace RussianCollation
