/*
 * Keeps a list of text lines and calls the OnChange hook, when one is set, after each change.
 */
#include "TStrings.h"

void TStrings::clear()
{
    // Clearing an empty list notifies nobody.
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    changed();
}

void TStrings::add(const QString& line)
{
    m_lines.append(line);
    changed();
}

void TStrings::setText(const QStringList& lines)
{
    m_lines = lines;
    changed();
}

QString TStrings::text() const
{
    QString result;
    for (const QString& line : m_lines)
        result += line + QStringLiteral("\r\n");
    return result;
}

void TStrings::changed()
{
    if (OnChange)
        OnChange();
}
