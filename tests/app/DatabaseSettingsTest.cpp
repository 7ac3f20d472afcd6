// The settings file tarvelo.conf: which database the program works on, and never a password.

#include "DatabaseSettings.h"
#include "SettingsFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Each row writes a settings file, or none, and compares the value read back as one string. The
// rows cover a key in a foreign group, an empty value, and the three ways to name a server:
// conninfo, URI and service. The unquoted "host=a,b" must come back with its comma, although
// QSettings splits an unquoted value at commas into a list.
TEST(DatabaseSettingsTest, ChoosesTheServerOnlyWhenTheFileNamesOne)
{
    const struct {
        const char* name;
        std::optional<QByteArray> file; // none: no settings file at all
        QString postgresql; // empty: the database file
    } cases[] = {
        {"no file", std::nullopt, QString()},
        {"empty file", QByteArray(), QString()},
        {"another group", QByteArray("[window]\npostgresql=host=db\n"), QString()},
        {"empty key", QByteArray("[database]\npostgresql=\n"), QString()},
        {"conninfo",
         QByteArray("[database]\npostgresql=\"host=db.kafedra.local dbname=tarvelo "
                    "sslmode=verify-full\"\n"),
         QStringLiteral("host=db.kafedra.local dbname=tarvelo sslmode=verify-full")},
        {"uri", QByteArray("[database]\npostgresql=postgresql://db.kafedra.local/tarvelo\n"),
         QStringLiteral("postgresql://db.kafedra.local/tarvelo")},
        {"service", QByteArray("[database]\npostgresql = service=кафедра\n"),
         QStringLiteral("service=кафедра")},
        {"two hosts, unquoted", QByteArray("[database]\npostgresql=host=a,b dbname=t\n"),
         QStringLiteral("host=a,b dbname=t")},
    };
    for (const auto& test : cases) {
        // A new folder for each row, so the "no file" row really finds nothing and no row sees the
        // text of another.
        QTemporaryDir folder;
        if (test.file)
            writeSettings(folder.path(), *test.file);
        const DatabaseSettings settings = DatabaseSettings::read(folder.path());
        // Both expectations come from one column: for "[window] postgresql=host=db" it is empty,
        // so usesPostgresql() must be false and postgresql() empty.
        EXPECT_EQ(settings.usesPostgresql(), !test.postgresql.isEmpty()) << test.name;
        EXPECT_EQ(settings.postgresql(), test.postgresql) << test.name;
    }
}

TEST(DatabaseSettingsTest, PasswordInTheFileIsRefused)
{
    // A password can stand in three places: as a conninfo keyword, between user and host in a URI,
    // or as a URI query parameter.
    for (const QByteArray& value : {QByteArray("\"host=db password=секрет\""),
                                    QByteArray("postgresql://user:секрет@db/tarvelo"),
                                    QByteArray("postgresql://db/tarvelo?password=x")}) {
        QTemporaryDir folder;
        writeSettings(folder.path(), "[database]\npostgresql=" + value + "\n");
        try {
            DatabaseSettings::read(folder.path());
            // Reached only when read() returned instead of throwing, so a password accepted in
            // silence fails the test.
            ADD_FAILURE() << "took " << value.toStdString();
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("~/.pgpass")))
                << error.message().toStdString();
            // The message may end up on screen or in a log, so it must not repeat the password.
            EXPECT_FALSE(error.message().contains(QStringLiteral("секрет")))
                << error.message().toStdString();
        }
    }
}

} // namespace
