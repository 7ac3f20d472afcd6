#include "DatabaseReader.h"

#include "Statement.h"

#include <sqlite3.h>
#include <stdexcept>

DatabaseReader::DatabaseReader(const QString& path) : m_db(nullptr, sqlite3_close_v2)
{
    sqlite3* handle = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    m_db.reset(handle);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString() + ": "
                                 + sqlite3_errmsg(handle));
}

std::vector<RowValues> DatabaseReader::rows(const QString& sql, const QVariantList& values) const
{
    Statement statement(m_db.get(), sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values[i]);
    return statement.fetchAll();
}
