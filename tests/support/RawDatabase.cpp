/*
 * Lets a test arrange and read rows directly, with the same calls, in a SQLite file or in a server
 * database. Tests write SQL with "?" placeholders: the file variant passes it on unchanged, while
 * the server variant translates it first. The folder each variant reports holds either the
 * database file or a settings file that points to the server.
 */
#include "RawDatabase.h"

#include "TempDatabase.h"
#include "TempServerDatabase.h"

#include "DatabaseSettings.h"
#include "EngineChoice.h"
#include "PostgresSqlText.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

class FileDatabase : public RawDatabase {
public:
    explicit FileDatabase(TempDatabase::Schema schema = TempDatabase::Schema::ours) : m_file(schema)
    {}
    QString folder() const override { return m_file.folder(); }
    const TempDatabase* file() const override { return &m_file; }
    void exec(const QString& sql, const QVariantList& values) const override
    {
        m_file.exec(sql, values);
    }
    qint64 insert(const QString& sql, const QVariantList& values) const override
    {
        return m_file.insert(sql, values);
    }
    QVariant scalar(const QString& sql, const QVariantList& values) const override
    {
        return m_file.scalar(sql, values);
    }
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& values) const override
    {
        return m_file.rows(sql, values);
    }

private:
    TempDatabase m_file;
};

// Besides making a database, the constructor sets the engine opener on TADOConnection as a class,
// not on one connection, so its effect reaches beyond this object.
class ServerDatabase : public RawDatabase {
public:
    ServerDatabase()
    {
        if (!m_folder.isValid())
            throw std::runtime_error("cannot make a folder for tarvelo.conf");
        QFile settings(m_folder.filePath(DatabaseSettings::fileName()));
        if (!settings.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write tarvelo.conf");
        settings.write("[database]\npostgresql=\"" + m_server.conninfo().toUtf8() + "\"\n");
        TADOConnection::setEngineOpener(EngineChoice::server(m_server.conninfo()));
    }
    QString folder() const override { return m_folder.path(); }
    void exec(const QString& sql, const QVariantList& values) const override
    {
        // Without values the text goes to the server untouched, so it may be written in the
        // server's own SQL. With values the "?" marks must first become numbered parameters.
        m_server.exec(values.isEmpty() ? sql : serverText(sql), values);
    }
    qint64 insert(const QString& sql, const QVariantList& values) const override
    {
        // The new key comes from the added clause, so the caller's INSERT must not have a
        // RETURNING of its own and the table needs a column Код.
        return m_server.insert(serverText(sql) + QStringLiteral(" RETURNING Код"), values);
    }
    QVariant scalar(const QString& sql, const QVariantList& values) const override
    {
        return m_server.scalar(serverText(sql), values);
    }
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& values) const override
    {
        return m_server.rows(serverText(sql), values);
    }

private:
    // "?" as the server numbers its parameters, empty values sorted as in a file.
    static QString serverText(const QString& sql) { return PostgresSqlText::translate(sql).text; }

    TempServerDatabase m_server;
    QTemporaryDir m_folder;
};

} // namespace

std::unique_ptr<RawDatabase> RawDatabase::make(EngineKind kind)
{
    // Any kind other than Sqlite gets the server variant.
    if (kind == EngineKind::Sqlite)
        return std::make_unique<FileDatabase>();
    return std::make_unique<ServerDatabase>();
}

std::unique_ptr<RawDatabase> RawDatabase::makeBareFile()
{
    return std::make_unique<FileDatabase>(TempDatabase::Schema::bare);
}
