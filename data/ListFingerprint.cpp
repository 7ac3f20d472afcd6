#include "ListFingerprint.h"

ListFingerprint::ListFingerprint(TADOConnection& connection, QString table)
    : m_connection(connection), m_table(std::move(table))
{}

void ListFingerprint::noteRead() noexcept
{
    m_atRead = now();
}

bool ListFingerprint::unchanged() noexcept
{
    return m_atRead && now() == m_atRead;
}

std::optional<quint64> ListFingerprint::now() noexcept
{
    // Only a list that follows others' changes ever asks whether its table changed.
    if (!m_connection.FollowOthersChanges)
        return std::nullopt;
    try {
        return m_connection.tableFingerprint(m_table);
    } catch (...) {
        return std::nullopt; // another program is writing: read the list to be sure
    }
}
