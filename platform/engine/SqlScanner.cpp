/*
 * Walks the text once from left to right, each step deciding by the character at hand, and at
 * times the one after it, which token starts there and moving the position to its end. A token
 * begins where the one before it ended, and each step moves at least one character, so the tokens
 * cover the text without gaps and the loop ends. The tokens hold positions only, so their text and
 * names must be read from the same string that was scanned.
 */
#include "SqlScanner.h"

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

class Scanner {
public:
    Scanner(const QString& sql, SqlScanner::Brackets brackets) : m_sql(sql), m_brackets(brackets) {}

    std::vector<SqlToken> tokens()
    {
        std::vector<SqlToken> result;
        while (m_at < m_sql.size())
            result.push_back(next());
        return result;
    }

private:
    // Past the end this gives a null character, which matches no quote, sign or word character, so
    // looking ahead needs no bounds check.
    QChar at(qsizetype i) const { return i < m_sql.size() ? m_sql.at(i) : QChar(); }

    SqlToken next()
    {
        const qsizetype begin = m_at;
        const QChar c = m_sql.at(m_at);
        if (c.isSpace()) {
            while (m_at < m_sql.size() && m_sql.at(m_at).isSpace())
                ++m_at;
            return {SqlToken::Blank, begin, m_at};
        }
        if (c == QLatin1Char('-') && at(m_at + 1) == QLatin1Char('-')) {
            // The line break is left for the next token, which is then a Blank too.
            while (m_at < m_sql.size() && m_sql.at(m_at) != QLatin1Char('\n'))
                ++m_at;
            return {SqlToken::Blank, begin, m_at};
        }
        if (c == QLatin1Char('/') && at(m_at + 1) == QLatin1Char('*')) {
            const qsizetype close = m_sql.indexOf(QLatin1String("*/"), m_at + 2);
            m_at = close < 0 ? m_sql.size() : close + 2;
            return {SqlToken::Blank, begin, m_at};
        }
        if (c == QLatin1Char('\'')) {
            skipQuoted(c);
            return {SqlToken::String, begin, m_at};
        }
        if (c == QLatin1Char('"')) {
            skipQuoted(c);
            return {SqlToken::QuotedName, begin, m_at};
        }
        if (c == QLatin1Char('[') && m_brackets == SqlScanner::Brackets::QuoteNames) {
            const qsizetype close = m_sql.indexOf(QLatin1Char(']'), m_at + 1);
            m_at = close < 0 ? m_sql.size() : close + 1;
            return {SqlToken::QuotedName, begin, m_at};
        }
        if (c == QLatin1Char('?')) {
            ++m_at;
            return {SqlToken::Parameter, begin, m_at};
        }
        // Must come before the test for ":name": in a::int the second colon would otherwise start
        // a parameter ":int".
        if (c == QLatin1Char(':') && at(m_at + 1) == QLatin1Char(':')) {
            m_at += 2;
            return {SqlToken::Other, begin, m_at};
        }
        if (c == QLatin1Char(':') && isWordChar(at(m_at + 1))) {
            ++m_at;
            skipWord();
            return {SqlToken::Parameter, begin, m_at};
        }
        if (isWordChar(c)) {
            skipWord();
            return {SqlToken::Word, begin, m_at};
        }
        ++m_at;
        return {SqlToken::Other, begin, m_at};
    }

    void skipWord()
    {
        while (m_at < m_sql.size() && isWordChar(m_sql.at(m_at)))
            ++m_at;
    }

    // A doubled quote stays inside.
    void skipQuoted(QChar quote)
    {
        // Past the opening quote, a quote followed by another is skipped as a pair: 'it''s' is one
        // token, and '' ends at its second character.
        ++m_at;
        while (m_at < m_sql.size()) {
            if (m_sql.at(m_at) == quote) {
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
    const SqlScanner::Brackets m_brackets;
    qsizetype m_at = 0;
};

} // namespace

QString SqlToken::name(const QString& sql) const
{
    if (kind != QuotedName)
        return text(sql);
    const QChar close = sql.at(begin) == QLatin1Char('[') ? QLatin1Char(']') : sql.at(begin);
    QString result;
    for (qsizetype i = begin + 1; i < end; ++i) {
        const QChar c = sql.at(i);
        // A bracketed name ends at the first "]", while a doubled quote gives one quote and goes
        // on: "a""b" yields a"b. A name left open ends with the token.
        if (c == close) {
            if (close == QLatin1Char(']') || i + 1 == end || sql.at(i + 1) != close)
                break;
            ++i;
        }
        result += c;
    }
    return result;
}

namespace SqlScanner {

std::vector<SqlToken> tokens(const QString& sql, Brackets brackets)
{
    return Scanner(sql, brackets).tokens();
}

} // namespace SqlScanner
