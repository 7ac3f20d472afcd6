#include "PostgresSqlText.h"

#include "SqlScanner.h"

#include <QSet>

namespace {

// A collation that folds letters of every script, present on any server built with ICU; the
// database's own collation may be "C", which folds Latin letters only.
const QString kFoldingCollation = QStringLiteral("\"und-x-icu\"");

// Words at which the pattern of a LIKE ends: LIKE binds less tightly than arithmetic and
// concatenation and more tightly than comparisons, logic and the clauses of a statement.
bool endsPattern(const QString& upperWord)
{
    static const QSet<QString> words = {
        "AND",     "OR",     "NOT",       "ESCAPE", "IS",      "ISNULL", "NOTNULL",
        "BETWEEN", "IN",     "LIKE",      "ILIKE",  "SIMILAR", "THEN",   "ELSE",
        "END",     "WHEN",   "ORDER",     "GROUP",  "HAVING",  "LIMIT",  "OFFSET",
        "UNION",   "EXCEPT", "INTERSECT", "FROM",   "WHERE",   "AS",     "WINDOW",
        "FETCH",   "FOR",    "RETURNING", "ON",     "USING",   "JOIN",   "INNER",
        "LEFT",    "RIGHT",  "FULL",      "CROSS",  "ASC",     "DESC",   "COLLATE"};
    return words.contains(upperWord);
}

class Translator {
public:
    explicit Translator(const QString& sql)
        : m_sql(sql), m_tokens(SqlScanner::tokens(sql, SqlScanner::Brackets::AreCharacters))
    {}

    PostgresSqlText run()
    {
        PostgresSqlText result;
        OrderBy order;
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const SqlToken& token = m_tokens[i];
            const QString text = token.text(m_sql);
            const QString upper = token.kind == SqlToken::Word ? text.toUpper() : QString();
            if (order.active)
                order.see(text, upper, result.text);
            if (token.kind == SqlToken::Parameter) {
                result.text +=
                    QLatin1Char('$') + QString::number(parameterNumber(text, result.parameters));
            } else if (upper == QLatin1String("LIKE")) {
                const size_t end = patternEnd(i + 1);
                result.text += QStringLiteral("ILIKE (");
                for (size_t j = i + 1; j < end; ++j)
                    result.text += tokenText(j, result.parameters);
                result.text += QStringLiteral(") COLLATE ") + kFoldingCollation;
                if (!nextWordIs(end, QStringLiteral("ESCAPE")))
                    result.text += QStringLiteral(" ESCAPE ''");
                i = end - 1;
            } else {
                if (upper == QLatin1String("BY") && lastWord(i) == QLatin1String("ORDER"))
                    order.start();
                result.text += text;
            }
        }
        order.finish(result.text);
        return result;
    }

private:
    // The embedded engine takes an empty value for smaller than any other, so it lists empty
    // values first in ascending order and last in descending order; PostgreSQL does the
    // opposite unless told. Each sort key of an ORDER BY gets its NULLS clause.
    struct OrderBy {
        bool active = false;
        int depth = 0;
        bool descending = false;
        bool hasNulls = false;

        void start()
        {
            active = true;
            depth = 0;
            descending = hasNulls = false;
        }
        // Called before `text` is added to `out`.
        void see(const QString& text, const QString& upper, QString& out)
        {
            if (text == QLatin1String("(")) {
                ++depth;
            } else if (text == QLatin1String(")")) {
                if (depth-- == 0)
                    finish(out);
            } else if (depth == 0) {
                if (text == QLatin1String(",")) {
                    endKey(out);
                } else if (text == QLatin1String(";") || upper == QLatin1String("LIMIT")
                           || upper == QLatin1String("OFFSET") || upper == QLatin1String("FETCH")
                           || upper == QLatin1String("FOR") || upper == QLatin1String("UNION")
                           || upper == QLatin1String("EXCEPT")
                           || upper == QLatin1String("INTERSECT")) {
                    finish(out);
                } else if (upper == QLatin1String("DESC")) {
                    descending = true;
                } else if (upper == QLatin1String("NULLS")) {
                    hasNulls = true;
                }
            }
        }
        void endKey(QString& out)
        {
            if (!hasNulls) {
                // Blanks that end the key stay after the clause.
                qsizetype end = out.size();
                while (end > 0 && out.at(end - 1).isSpace())
                    --end;
                out.insert(end, descending ? QStringLiteral(" NULLS LAST")
                                           : QStringLiteral(" NULLS FIRST"));
            }
            descending = hasNulls = false;
        }
        void finish(QString& out)
        {
            if (active)
                endKey(out);
            active = false;
        }
    };

    QString lastWord(size_t before) const
    {
        for (size_t i = before; i-- > 0;) {
            if (m_tokens[i].kind == SqlToken::Blank)
                continue;
            return m_tokens[i].text(m_sql).toUpper();
        }
        return QString();
    }

    QString tokenText(size_t index, QStringList& parameters) const
    {
        const SqlToken& token = m_tokens[index];
        const QString text = token.text(m_sql);
        if (token.kind == SqlToken::Parameter)
            return QLatin1Char('$') + QString::number(parameterNumber(text, parameters));
        return text;
    }

    // A name used twice is one parameter; every "?" is a parameter of its own.
    static int parameterNumber(const QString& text, QStringList& parameters)
    {
        if (text != QLatin1String("?")) {
            const qsizetype known = parameters.indexOf(text);
            if (known >= 0)
                return int(known) + 1;
            parameters << text;
        } else {
            parameters << QString();
        }
        return int(parameters.size());
    }

    // The index of the first token after the pattern that starts at `from`; trailing blanks
    // stay outside the pattern.
    size_t patternEnd(size_t from) const
    {
        int depth = 0;
        size_t end = from;
        for (size_t i = from; i < m_tokens.size(); ++i) {
            const SqlToken& token = m_tokens[i];
            const QString text = token.text(m_sql);
            if (token.kind == SqlToken::Blank)
                continue;
            if (text == QLatin1String("(") || text == QLatin1String("[")) {
                ++depth;
            } else if (text == QLatin1String(")") || text == QLatin1String("]")) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                if (token.kind == SqlToken::Word && endsPattern(text.toUpper()))
                    break;
                if (text == QLatin1String(",") || text == QLatin1String(";")
                    || text == QLatin1String("=") || text == QLatin1String("<")
                    || text == QLatin1String(">") || text == QLatin1String("!"))
                    break;
            }
            end = i + 1;
        }
        return end;
    }

    bool nextWordIs(size_t from, const QString& word) const
    {
        for (size_t i = from; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind == SqlToken::Blank)
                continue;
            const SqlToken& token = m_tokens[i];
            return token.text(m_sql).compare(word, Qt::CaseInsensitive) == 0;
        }
        return false;
    }

    const QString& m_sql;
    std::vector<SqlToken> m_tokens;
};

} // namespace

PostgresSqlText PostgresSqlText::translate(const QString& sql)
{
    // Without parameters, LIKE and ORDER BY a statement reads the same in both dialects.
    if (!sql.contains(QLatin1Char('?')) && !sql.contains(QLatin1Char(':'))
        && !sql.contains(QLatin1String("LIKE"), Qt::CaseInsensitive)
        && !sql.contains(QLatin1String("ORDER"), Qt::CaseInsensitive))
        return {sql, {}};
    return Translator(sql).run();
}
