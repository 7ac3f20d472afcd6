/*
 * Rewrites a statement with "?" and ":name" parameters into PostgreSQL's "$1" form and makes LIKE
 * ignore case in every script. Scanner cuts the text into tokens that cover it without gaps;
 * Translator walks them, copies most as they stand, and replaces parameters and LIKE with its
 * pattern. The names gathered on the way become the parameter list, where the entry at index n
 * belongs to "$n+1". Binding by name or number relies on that order.
 */
#include "PostgresSqlText.h"

#include <QSet>

namespace {

// A collation that folds letters of every script, present on any server built with ICU; the
// database's own collation may be "C", which folds Latin letters only.
const QString kFoldingCollation = QStringLiteral("\"und-x-icu\"");

bool isWordChar(QChar c)
{
    // Digits, "_" and "$" count too, so a name such as like_count is one word and is not taken for
    // LIKE.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Words at which the pattern of a LIKE ends: LIKE binds less tightly than arithmetic and
// concatenation and more tightly than comparisons, logic and the clauses of a statement.
bool endsPattern(const QString& upperWord)
{
    static const QSet<QString> words = {
        "AND",   "OR",   "NOT",   "ESCAPE", "IS",    "ISNULL", "NOTNULL", "BETWEEN",   "IN",
        "LIKE",  "ILIKE", "SIMILAR", "THEN", "ELSE",  "END",    "WHEN",    "ORDER",     "GROUP",
        "HAVING", "LIMIT", "OFFSET", "UNION", "EXCEPT", "INTERSECT", "FROM", "WHERE", "AS",
        "WINDOW", "FETCH", "FOR",   "RETURNING", "ON", "USING", "JOIN", "INNER", "LEFT", "RIGHT",
        "FULL",  "CROSS", "ASC",   "DESC",  "COLLATE"};
    return words.contains(upperWord);
}

// A half-open range [begin, end) of the text. Comments are given the kind Space, so the search for
// a pattern's end passes over them as over blanks.
struct Token {
    enum Kind { Word, Parameter, Other, Space } kind;
    qsizetype begin;
    qsizetype end;
};

// Keeps a reference to the text, which must outlive it. tokens() runs m_at to the end, so one
// Scanner serves one call.
class Scanner {
public:
    explicit Scanner(const QString& sql) : m_sql(sql) {}

    std::vector<Token> tokens()
    {
        std::vector<Token> result;
        while (m_at < m_sql.size())
            result.push_back(next());
        return result;
    }

private:
    // Gives a null character past the end, so looking one character ahead needs no check of its
    // own.
    QChar at(qsizetype i) const { return i < m_sql.size() ? m_sql.at(i) : QChar(); }

    Token next()
    {
        const qsizetype begin = m_at;
        const QChar c = m_sql.at(m_at);
        if (c.isSpace()) {
            while (m_at < m_sql.size() && m_sql.at(m_at).isSpace())
                ++m_at;
            return {Token::Space, begin, m_at};
        }
        if (c == QLatin1Char('-') && at(m_at + 1) == QLatin1Char('-')) {
            while (m_at < m_sql.size() && m_sql.at(m_at) != QLatin1Char('\n'))
                ++m_at;
            return {Token::Space, begin, m_at};
        }
        if (c == QLatin1Char('/') && at(m_at + 1) == QLatin1Char('*')) {
            const qsizetype close = m_sql.indexOf(QLatin1String("*/"), m_at + 2);
            // A comment that is not closed runs to the end of the text.
            m_at = close < 0 ? m_sql.size() : close + 2;
            return {Token::Space, begin, m_at};
        }
        // Quoted text is one token, so a "?", a ":name" or the word LIKE inside it is copied
        // unchanged.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            skipQuoted(c);
            return {Token::Other, begin, m_at};
        }
        if (c == QLatin1Char('?')) {
            ++m_at;
            return {Token::Parameter, begin, m_at};
        }
        // Must come before the test for a named parameter: otherwise the second colon of "::int"
        // would begin a parameter called ":int".
        if (c == QLatin1Char(':') && at(m_at + 1) == QLatin1Char(':')) {
            m_at += 2; // a cast
            return {Token::Other, begin, m_at};
        }
        if (c == QLatin1Char(':') && isWordChar(at(m_at + 1))) {
            ++m_at;
            while (m_at < m_sql.size() && isWordChar(m_sql.at(m_at)))
                ++m_at;
            return {Token::Parameter, begin, m_at};
        }
        if (isWordChar(c)) {
            while (m_at < m_sql.size() && isWordChar(m_sql.at(m_at)))
                ++m_at;
            return {Token::Word, begin, m_at};
        }
        ++m_at;
        return {Token::Other, begin, m_at};
    }

    // A literal or quoted name; a doubled quote stays inside it.
    void skipQuoted(QChar quote)
    {
        ++m_at;
        while (m_at < m_sql.size()) {
            if (m_sql.at(m_at) == quote) {
                // With 'it''s' the first inner quote is followed by another, so both are passed
                // over; the last quote has no twin and ends the token.
                if (at(m_at + 1) != quote) {
                    ++m_at;
                    return;
                }
                ++m_at;
            }
            ++m_at;
        }
    }

    const QString& m_sql;
    qsizetype m_at = 0;
};

class Translator {
public:
    explicit Translator(const QString& sql) : m_sql(sql), m_tokens(Scanner(sql).tokens()) {}

    // For "a LIKE :p || '%' AND b = ?" the pattern is " :p || '%'". The output has "ILIKE ( $1 ||
    // '%')" with the collation and an ESCAPE clause, then " AND b = $2", and the list holds ":p"
    // and a null name.
    PostgresSqlText run()
    {
        PostgresSqlText result;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const Token& token = m_tokens[i];
            const QString text = m_sql.mid(token.begin, token.end - token.begin);
            if (token.kind == Token::Parameter) {
                result.text += QLatin1Char('$') + QString::number(parameterNumber(text, result.parameters));
            } else if (token.kind == Token::Word && text.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0) {
                const size_t end = patternEnd(i + 1);
                result.text += QStringLiteral("ILIKE (");
                for (size_t j = i + 1; j < end; ++j)
                    result.text += tokenText(j, result.parameters);
                // The brackets make the collation apply to the whole pattern; without them COLLATE
                // would bind to its last operand alone.
                result.text += QStringLiteral(") COLLATE ") + kFoldingCollation;
                // A clause is added only where the statement has none of its own, as LIKE takes
                // just one.
                if (!nextWordIs(end, QStringLiteral("ESCAPE")))
                    result.text += QStringLiteral(" ESCAPE ''");
                // The loop's own step then lands on the first token after the pattern. With no
                // pattern, end is i + 1 and the walk simply goes on.
                i = end - 1;
            } else {
                result.text += text;
            }
        }
        return result;
    }

private:
    QString tokenText(size_t index, QStringList& parameters) const
    {
        const Token& token = m_tokens[index];
        const QString text = m_sql.mid(token.begin, token.end - token.begin);
        if (token.kind == Token::Parameter)
            return QLatin1Char('$') + QString::number(parameterNumber(text, parameters));
        return text;
    }

    // A name used twice is one parameter; every "?" is a parameter of its own.
    static int parameterNumber(const QString& text, QStringList& parameters)
    {
        if (text != QLatin1String("?")) {
            // Names are compared exactly, so ":id" and ":Id" are two parameters.
            const qsizetype known = parameters.indexOf(text);
            if (known >= 0)
                return int(known) + 1;
            parameters << text;
        } else {
            // The null name holds the place, which keeps the list's size equal to the last number
            // given. "a = ? AND b = :x AND c = :x" yields $1, $2, $2 and two entries.
            parameters << QString();
        }
        return int(parameters.size());
    }

    // The index of the first token after the pattern that starts at `from`; trailing blanks
    // stay outside the pattern.
    size_t patternEnd(size_t from) const
    {
        // Commas and ending words count only outside brackets: in "LIKE concat(?, '%')" the comma
        // stands at depth 1 and stays in the pattern.
        int depth = 0;
        size_t end = from;
        for (size_t i = from; i < m_tokens.size(); ++i) {
            const Token& token = m_tokens[i];
            const QString text = m_sql.mid(token.begin, token.end - token.begin);
            if (token.kind == Token::Space)
                continue;
            if (text == QLatin1String("(") || text == QLatin1String("[")) {
                ++depth;
            } else if (text == QLatin1String(")") || text == QLatin1String("]")) {
                // This bracket was opened before LIKE, as in "(a LIKE ? )", so it closes something
                // outside the pattern.
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                if (token.kind == Token::Word && endsPattern(text.toUpper()))
                    break;
                // The scanner yields such signs one character at a time, so "<=", "<>" and "!="
                // are caught by their first character.
                if (text == QLatin1String(",") || text == QLatin1String(";") || text == QLatin1String("=")
                    || text == QLatin1String("<") || text == QLatin1String(">") || text == QLatin1String("!"))
                    break;
            }
            // Moves only past tokens that are not blank. A trailing "--" comment thus stays
            // outside; within the pattern it would swallow the bracket that run() adds after it.
            end = i + 1;
        }
        return end;
    }

    bool nextWordIs(size_t from, const QString& word) const
    {
        for (size_t i = from; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind == Token::Space)
                continue;
            const Token& token = m_tokens[i];
            return m_sql.mid(token.begin, token.end - token.begin).compare(word, Qt::CaseInsensitive) == 0;
        }
        return false;
    }

    const QString& m_sql;
    std::vector<Token> m_tokens;
};

} // namespace

PostgresSqlText PostgresSqlText::translate(const QString& sql)
{
    return Translator(sql).run();
}
