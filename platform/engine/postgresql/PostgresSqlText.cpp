#include "PostgresSqlText.h"

#include "PostgresCaseFold.h"
#include "SqlScanner.h"

#include <QHash>
#include <QSet>

namespace {

// The order of names as a Russian reader expects it, present on any server built with ICU;
// statements name it as the embedded engine does.
const QString kRussianCollation = QStringLiteral("RUSSIAN");
const QString kServerRussianCollation = QStringLiteral("\"ru-x-icu\"");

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
        m_outputAt.assign(m_tokens.size(), 0);
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            m_outputAt[i] = result.text.size();
            const SqlToken& token = m_tokens[i];
            const QString text = token.text(m_sql);
            const QString upper = token.kind == SqlToken::Word ? text.toUpper() : QString();
            if (order.active)
                order.see(text, upper, result.text);
            if (token.kind == SqlToken::Parameter) {
                result.text +=
                    QLatin1Char('$') + QString::number(parameterNumber(text, result.parameters));
            } else if (upper == QLatin1String("LIKE")) {
                i = translateLike(i, result);
            } else if (token.kind == SqlToken::Word && upper == kRussianCollation
                       && lastWord(i) == QLatin1String("COLLATE")) {
                result.text += kServerRussianCollation;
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
    // Both sides of the LIKE at `like` folded as the embedded engine folds them, and its ESCAPE
    // too, compared without regard to the columns' collations; without an ESCAPE, as on the
    // embedded engine, no character escapes. Returns the index of the last token used.
    size_t translateLike(size_t like, PostgresSqlText& result)
    {
        const size_t operandEnd = leftOperandEnd(like);
        const size_t operandBegin = leftOperandBegin(operandEnd);
        if (operandBegin < operandEnd) {
            const qsizetype from = m_outputAt[operandBegin];
            const qsizetype to = m_outputAt[operandEnd];
            const QString operand = result.text.mid(from, to - from);
            const QString between = result.text.mid(to);
            result.text.truncate(from);
            result.text += PostgresCaseFold::expression(operand) + between;
        }
        const size_t patternEnds = patternEnd(like + 1);
        result.text += QStringLiteral("LIKE ")
                       + PostgresCaseFold::expression(textOf(like + 1, patternEnds, result));
        const size_t escape = nextWord(patternEnds);
        if (escape == m_tokens.size()
            || m_tokens[escape].text(m_sql).compare(QLatin1String("ESCAPE"), Qt::CaseInsensitive)
                   != 0) {
            result.text += QStringLiteral(" ESCAPE ''");
            return patternEnds - 1;
        }
        const size_t escapeEnds = patternEnd(escape + 1);
        result.text += QStringLiteral(" ESCAPE ")
                       + PostgresCaseFold::expression(textOf(escape + 1, escapeEnds, result));
        return escapeEnds - 1;
    }

    // The translated text of the tokens [begin, end), blanks at either end left out.
    QString textOf(size_t begin, size_t end, PostgresSqlText& result) const
    {
        QString text;
        for (size_t j = begin; j < end; ++j)
            text += tokenText(j, result.parameters);
        return text.trimmed();
    }

    // The end of the operand left of the LIKE at `like`: a NOT before LIKE and blanks stay out.
    size_t leftOperandEnd(size_t like) const
    {
        size_t end = like;
        while (end > 0 && m_tokens[end - 1].kind == SqlToken::Blank)
            --end;
        if (end > 0 && m_tokens[end - 1].kind == SqlToken::Word
            && m_tokens[end - 1].text(m_sql).compare(QLatin1String("NOT"), Qt::CaseInsensitive)
                   == 0) {
            --end;
            while (end > 0 && m_tokens[end - 1].kind == SqlToken::Blank)
                --end;
        }
        return end;
    }

    // Where the operand that ends at `end` begins: LIKE binds more tightly than comparisons and
    // logic, less tightly than arithmetic and concatenation.
    size_t leftOperandBegin(size_t end) const
    {
        static const QSet<QString> clauseWords = {"SELECT", "DISTINCT", "ALL",   "CASE",
                                                  "BY",     "SET",      "VALUES"};
        int depth = 0;
        size_t begin = end;
        for (size_t i = end; i-- > 0;) {
            const SqlToken& token = m_tokens[i];
            const QString text = token.text(m_sql);
            if (text == QLatin1String(")") || text == QLatin1String("]")) {
                ++depth;
            } else if (text == QLatin1String("(") || text == QLatin1String("[")) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                const QString upper = text.toUpper();
                if (token.kind == SqlToken::Word
                    && (endsPattern(upper) || clauseWords.contains(upper)))
                    break;
                if (text == QLatin1String(",") || text == QLatin1String(";")
                    || text == QLatin1String("=") || text == QLatin1String("<")
                    || text == QLatin1String(">") || text == QLatin1String("!"))
                    break;
            }
            begin = i;
        }
        while (begin < end && m_tokens[begin].kind == SqlToken::Blank)
            ++begin;
        return begin;
    }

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

    // The index of the first token from `from` on that is not blank; the end when none is.
    size_t nextWord(size_t from) const
    {
        while (from < m_tokens.size() && m_tokens[from].kind == SqlToken::Blank)
            ++from;
        return from;
    }

    const QString& m_sql;
    std::vector<SqlToken> m_tokens;
    // Where each token's translation begins in the text made so far.
    std::vector<qsizetype> m_outputAt;
};

constexpr qsizetype kKeptTranslations = 256;

} // namespace

PostgresSqlText PostgresSqlText::translate(const QString& sql)
{
    // Without parameters, LIKE, ORDER BY and COLLATE a statement reads the same in both dialects.
    if (!sql.contains(QLatin1Char('?')) && !sql.contains(QLatin1Char(':'))
        && !sql.contains(QLatin1String("LIKE"), Qt::CaseInsensitive)
        && !sql.contains(QLatin1String("ORDER"), Qt::CaseInsensitive)
        && !sql.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive))
        return {sql, sql.toUtf8(), {}};
    // The program sends the same few texts again and again (a save's UPDATE for each row):
    // each thread keeps the translations it made, up to a bound.
    thread_local QHash<QString, PostgresSqlText> translated;
    if (const auto found = translated.constFind(sql); found != translated.cend())
        return *found;
    if (translated.size() >= kKeptTranslations)
        translated.clear();
    PostgresSqlText made = Translator(sql).run();
    made.utf8 = made.text.toUtf8();
    return *translated.insert(sql, made);
}
