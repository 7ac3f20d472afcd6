#pragma once
// SQL text split into tokens, so that whoever reads a statement's words never takes a string
// literal, a quoted name or a comment for a piece of the statement. Knows the lexical rules the
// two engines share; what a bracket means is the caller's choice.

#include <QString>
#include <vector>

// A stretch [begin, end) of the scanned text.
struct SqlToken {
    enum Kind {
        Word, // a keyword or plain name: letters, digits, "_" and "$"
        QuotedName, // "name" with "" for a quote inside; [name] where brackets quote
        String, // 'text' with '' for a quote inside
        Parameter, // "?" or ":name"
        Blank, // white space or a comment, "-- …" to the line's end or "/* … */"
        Other // any other character; the cast "::" is one token
    };

    Kind kind;
    qsizetype begin;
    qsizetype end;

    QString text(const QString& sql) const { return sql.mid(begin, end - begin); }
    // The name that a Word or QuotedName stands for: the quotes taken off, a doubled quote
    // made single.
    QString name(const QString& sql) const;
};

namespace SqlScanner {

// The embedded engine quotes names with [ ] as well; PostgreSQL subscripts arrays with them.
enum class Brackets { QuoteNames, AreCharacters };

// Every character of `sql` belongs to exactly one token, in order. A literal, quoted name or
// comment left open runs to the end of the text.
std::vector<SqlToken> tokens(const QString& sql, Brackets brackets);

} // namespace SqlScanner
