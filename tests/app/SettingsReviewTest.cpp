// What tarvelo.conf holds that the program does not read: each stray entry named, the database
// opened in its stead, and a file of the wrong format refused at every reading.

#include "SettingsReview.h"
#include "DatabaseSettings.h"
#include "Exception.h"
#include "SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The rows fix the wording for each kind of stray entry. A name that differs from a known one only
// in case is answered with the right spelling, a known key above the first section with the
// section it belongs to, and other entries are called an unknown key or an unknown section.
// "[database] postgresql" and "[report] department" are known and yield nothing, even when the
// value is empty.
TEST(SettingsReviewTest, NamesEveryEntryTheProgramDoesNotRead)
{
    const struct {
        const char* what;
        QByteArray file;
        QStringList stray;
    } cases[] = {
        {"known entries, comments and blank lines",
         "; the department's server\n[database]\npostgresql=\n\n[report]\ndepartment=Кафедра "
         "№1\n",
         {}},
        {"section in other case",
         "[Database]\npostgresql=host=db\n",
         {QStringLiteral(
             "[Database] postgresql — пишется [database] postgresql: большие и малые буквы "
             "различаются")}},
        {"key in other case",
         "[database]\nPostgreSQL=host=db\n",
         {QStringLiteral(
             "[database] PostgreSQL — пишется [database] postgresql: большие и малые буквы "
             "различаются")}},
        {"both in capitals",
         "[REPORT]\nDEPARTMENT=Кафедра\n",
         {QStringLiteral("[REPORT] DEPARTMENT — пишется [report] department: большие и малые буквы "
                         "различаются")}},
        {"unknown key in a known section",
         "[database]\npostgres=host=db\n",
         {QStringLiteral("[database] postgres — такого ключа программа не знает")}},
        {"known key outside every section",
         "postgresql=host=db\n[database]\n",
         {QStringLiteral("postgresql — стоит вне раздела, его место в разделе [database]")}},
        {"unknown key outside every section",
         "server=db\n",
         {QStringLiteral("server — стоит вне раздела, такого ключа программа не знает")}},
        {"unknown section",
         "[postgresql]\ndatabase=host=db\n",
         {QStringLiteral("[postgresql] database — такого раздела программа не знает")}},
        // A line without "=" is no key for QSettings; with a space it is a key of its own name.
        {"space in place of the equals sign",
         "[database]\npostgresql host=db\n",
         {QStringLiteral("[database] postgresql host — такого ключа программа не знает")}},
        {"several at once, the known one still read",
         "[database]\npostgresql=host=db\nPostgres=x\n[window]\nwidth=800\n",
         {QStringLiteral("[database] Postgres — такого ключа программа не знает"),
          QStringLiteral("[window] width — такого раздела программа не знает")}},
    };
    for (const auto& test : cases) {
        QTemporaryDir folder;
        writeSettings(folder.path(), test.file);
        // The lists are compared whole, so the order counts too: in the last row "[database]
        // Postgres" must come before "[window] width".
        EXPECT_EQ(SettingsReview::strayEntries(folder.path()), test.stray) << test.what;
        // warning() must be empty exactly when there are no stray entries, since the caller can
        // then take an empty text to mean that there is nothing to show.
        EXPECT_EQ(SettingsReview::warning(folder.path()).isEmpty(), test.stray.isEmpty())
            << test.what;
    }
}

// The warning has a heading, a line for each stray entry and a last line on the database. A stray
// "[Database]" section leaves the database file in use, a stray report key leaves the server in
// use, and a password in the known key puts the refusal itself in the last line.
TEST(SettingsReviewTest, WarningSaysWhichDatabaseIsOpenedInstead)
{
    const struct {
        const char* what;
        QByteArray file;
        QString lastLine; // %1: the folder
    } cases[] = {
        {"the database file", "[Database]\npostgresql=host=db\n",
         QStringLiteral("Программа работает с файлом базы данных «%1/db.mdb».")},
        {"the server the known key names",
         "[database]\npostgresql=\"host=db dbname=t\"\n[report]\nDepartment=Кафедра\n",
         QStringLiteral("Программа работает с базой данных PostgreSQL «host=db dbname=t».")},
        {"none, for the password refused",
         "[database]\npostgresql=\"host=db password=секрет\"\nhost=db\n",
         QStringLiteral("Программа не откроет базу данных: В файле настроек «%1/tarvelo.conf» "
                        "записан пароль. Пароль хранится не там, а в файле паролей ~/.pgpass "
                        "(права 0600); уберите его из строки подключения.")},
    };
    for (const auto& test : cases) {
        QTemporaryDir folder;
        writeSettings(folder.path(), test.file);
        // The messages give the absolute path of the folder, so the expected texts are filled in
        // with the same form.
        const QString absolute = QDir(folder.path()).absolutePath();
        const QStringList lines = SettingsReview::warning(folder.path()).split(QLatin1Char('\n'));
        // Each file here has exactly one stray entry, so heading, entry and database make three
        // lines. The assertion stops the test before lines[2] is taken from a shorter list.
        ASSERT_EQ(lines.size(), 3) << test.what;
        EXPECT_EQ(lines[0], QStringLiteral("В файле настроек «%1/tarvelo.conf» есть записи, "
                                           "которые программа не читает:")
                                .arg(absolute))
            << test.what;
        // The PostgreSQL row has no %1, and arg() then returns the text unchanged.
        EXPECT_EQ(lines[2], test.lastLine.arg(absolute)) << test.what;
        // The lines are joined again so that the password is looked for in the whole warning, the
        // line of the stray entry included.
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("секрет"))) << test.what;
    }
}

// QSettings keeps a parsed file for the process and tells only its first reader of a fault;
// the connection reads the file at each opening, after the start's review has read it once. A
// broken section head, and a line without "=" in a section.
TEST(SettingsReviewTest, AFileOfTheWrongFormatIsRefusedAtEveryReading)
{
    // The first text lacks the closing bracket of its section head; the second has a good server
    // entry followed by the bare word "server", and the good entry must not save the file.
    for (const QByteArray& text : {QByteArray("[database\npostgresql=host=db\n"),
                                   QByteArray("[database]\npostgresql=host=db\nserver\n")}) {
        // A new folder gives each text a path of its own, so what QSettings keeps of the first
        // file can't answer for the second.
        QTemporaryDir folder;
        writeSettings(folder.path(), text);
        // Two readers in three rounds make six readings of one unchanged file. Only the first
        // could learn of the fault from QSettings alone, so the later five show that the refusal
        // doesn't depend on who reads first.
        for (int reading = 1; reading <= 3; ++reading) {
            EXPECT_THROW(SettingsReview::strayEntries(folder.path()), EDatabaseError)
                << text.toStdString() << reading;
            // The connection's reader comes after the review's, as it does in a real start, and
            // must still refuse the file in the first round.
            EXPECT_THROW(DatabaseSettings::read(folder.path()), EDatabaseError)
                << text.toStdString() << reading;
        }
    }
}

} // namespace
