#include "JoinLinks.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// An identifier as the statements write it: a plain word, or quoted with "…" or […].
const QString kName = QStringLiteral(R"((?:"[^"]+"|\[[^\]]+\]|\w+))");

QString unquoted(const QString& name)
{
    if (name.size() >= 2
        && ((name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))
            || (name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))))
        return name.mid(1, name.size() - 2);
    return name;
}

bool isKeyword(const QString& word)
{
    static const QStringList keywords = {"ON",    "JOIN",    "INNER", "LEFT",  "RIGHT",
                                         "FULL",  "OUTER",   "CROSS", "WHERE", "ORDER",
                                         "GROUP", "NATURAL", "USING"};
    return keywords.contains(word.toUpper());
}

} // namespace

namespace JoinLinks {

std::vector<JoinLink> parse(const QString& sql)
{
    // Tables named after FROM or JOIN, with their aliases.
    static const QRegularExpression tablePattern(
        QStringLiteral(R"(\b(?:FROM|JOIN)\s+(%1)(?:\s+(?:AS\s+)?(%1))?)").arg(kName),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QHash<QString, QString> tableOf;
    for (auto it = tablePattern.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString table = unquoted(match.captured(1));
        tableOf.insert(table.toLower(), table);
        const QString alias = match.captured(2);
        if (!alias.isEmpty() && !isKeyword(alias))
            tableOf.insert(unquoted(alias).toLower(), table);
    }

    static const QRegularExpression onPattern(
        QStringLiteral(R"(\bON\s+(%1)\s*\.\s*(%1)\s*=\s*(%1)\s*\.\s*(%1))").arg(kName),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    std::vector<JoinLink> links;
    for (auto it = onPattern.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString left = unquoted(match.captured(1));
        const QString right = unquoted(match.captured(3));
        links.push_back({tableOf.value(left.toLower(), left), unquoted(match.captured(2)),
                         tableOf.value(right.toLower(), right), unquoted(match.captured(4))});
    }
    return links;
}

} // namespace JoinLinks
