#pragma once
// The database under test on either engine: a database file, or a database on the test server
// that a tarvelo.conf in a folder of its own names, for the program started there. Made, it is
// the database that the connections of the test open (on a server, through the server engine as
// the program chooses it from that tarvelo.conf). The raw
// connection stands for another program on the same database; its statements take "?" for
// `values` on both engines. Every helper throws std::runtime_error with the engine's text.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <string>
#include <vector>

class TempDatabase;

enum class EngineKind { Sqlite, Postgresql };

inline std::string engineName(EngineKind kind)
{
    return kind == EngineKind::Sqlite ? "Sqlite" : "Postgresql";
}

inline const EngineKind kBothEngines[] = {EngineKind::Sqlite, EngineKind::Postgresql};

// Another program's connection to the database under test.
class RawDatabase {
public:
    virtual ~RawDatabase() = default;
    // The folder to work in: the program finds its database (or its settings) there.
    virtual QString folder() const = 0;
    virtual void exec(const QString& sql, const QVariantList& values = {}) const = 0;
    // Runs one INSERT and returns the new row's key (column Код).
    virtual qint64 insert(const QString& sql, const QVariantList& values = {}) const = 0;
    virtual QVariant scalar(const QString& sql, const QVariantList& values = {}) const = 0;
    virtual std::vector<QVariantList> rows(const QString& sql,
                                           const QVariantList& values = {}) const = 0;

    // The database file on the embedded engine; nullptr on the server.
    virtual const TempDatabase* file() const { return nullptr; }

    static std::unique_ptr<RawDatabase> make(EngineKind kind);
    // A database file made from the bare tables (see TempDatabase::Schema::bare).
    static std::unique_ptr<RawDatabase> makeBareFile();
};
