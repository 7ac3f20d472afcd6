#include "JoinLinks.h"

#include "SqlScanner.h"

#include <QHash>

namespace {

// Words that may follow a table in place of an alias.
bool isKeyword(const QString& word)
{
    static const QStringList keywords = {"ON",    "JOIN",    "INNER", "LEFT",  "RIGHT",
                                         "FULL",  "OUTER",   "CROSS", "WHERE", "ORDER",
                                         "GROUP", "NATURAL", "USING"};
    return keywords.contains(word, Qt::CaseInsensitive);
}

// The statement's tokens without blanks and comments, read in order.
class SignificantTokens {
public:
    explicit SignificantTokens(const QString& sql) : m_sql(sql)
    {
        for (const SqlToken& token : SqlScanner::tokens(sql, SqlScanner::Brackets::QuoteNames)) {
            if (token.kind != SqlToken::Blank)
                m_tokens.push_back(token);
        }
    }

    size_t size() const { return m_tokens.size(); }

    bool isWord(size_t i, QLatin1String word) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == SqlToken::Word
               && m_tokens[i].text(m_sql).compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isCharacter(size_t i, QLatin1Char character) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == SqlToken::Other
               && m_tokens[i].end - m_tokens[i].begin == 1
               && m_sql.at(m_tokens[i].begin) == character;
    }
    bool isName(size_t i) const
    {
        return i < m_tokens.size()
               && (m_tokens[i].kind == SqlToken::Word || m_tokens[i].kind == SqlToken::QuotedName);
    }
    // A name that can stand as an alias: not one of the words that follow a table.
    bool isAlias(size_t i) const
    {
        return isName(i)
               && (m_tokens[i].kind == SqlToken::QuotedName || !isKeyword(m_tokens[i].text(m_sql)));
    }
    QString name(size_t i) const { return m_tokens[i].name(m_sql); }

private:
    const QString& m_sql;
    std::vector<SqlToken> m_tokens;
};

// Each table after FROM or JOIN, and each alias given to one, by its lower-case name.
QHash<QString, QString> tablesByName(const SignificantTokens& tokens)
{
    QHash<QString, QString> tableOf;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!(tokens.isWord(i, QLatin1String("FROM")) || tokens.isWord(i, QLatin1String("JOIN")))
            || !tokens.isName(i + 1))
            continue;
        const QString table = tokens.name(i + 1);
        tableOf.insert(table.toLower(), table);
        const size_t alias = tokens.isWord(i + 2, QLatin1String("AS")) ? i + 3 : i + 2;
        if (tokens.isAlias(alias))
            tableOf.insert(tokens.name(alias).toLower(), table);
    }
    return tableOf;
}

} // namespace

namespace JoinLinks {

std::vector<JoinLink> parse(const QString& sql)
{
    const SignificantTokens tokens(sql);
    const QHash<QString, QString> tableOf = tablesByName(tokens);
    const auto tableNamed = [&](size_t i) {
        const QString name = tokens.name(i);
        return tableOf.value(name.toLower(), name);
    };

    // "ON a . x = b . y", token by token.
    std::vector<JoinLink> links;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens.isWord(i, QLatin1String("ON")) && tokens.isName(i + 1)
            && tokens.isCharacter(i + 2, QLatin1Char('.')) && tokens.isName(i + 3)
            && tokens.isCharacter(i + 4, QLatin1Char('=')) && tokens.isName(i + 5)
            && tokens.isCharacter(i + 6, QLatin1Char('.')) && tokens.isName(i + 7))
            links.push_back(
                {tableNamed(i + 1), tokens.name(i + 3), tableNamed(i + 5), tokens.name(i + 7)});
    }
    return links;
}

} // namespace JoinLinks
