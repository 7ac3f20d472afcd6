#include "ListFingerprint.h"

ListFingerprint::ListFingerprint(TADOConnection& connection, QString table)
    : m_connection(connection), m_table(std::move(table))
{}

void ListFingerprint::noteRead()
{
    m_beforeRead = m_atRead;
    m_atRead = now();
}

bool ListFingerprint::unchanged() noexcept
{
    try {
        return m_atRead && now() == m_atRead;
    } catch (...) {
        return false; // not known now: the list is read, or tried again when the file is free
    }
}

std::optional<quint64> ListFingerprint::now()
{
    // Only a list that follows others' changes ever asks whether its table changed.
    if (!m_connection.FollowOthersChanges)
        return std::nullopt;
    return m_connection.tableFingerprint(m_table);
}
