// The department's name that reports print, from the [report] group of tarvelo.conf.

#include "ReportSettings.h"
#include "DatabaseSettings.h"
#include "SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// An absent file and a file without the [report] group both give an empty name, not an error.
// QSettings turns an unquoted value with commas into a list, so the comma row demands the whole
// name back in one piece; the space at its end is dropped.
TEST(ReportSettingsTest, DepartmentIsTheNameSetOrNone)
{
    const struct {
        const char* name;
        std::optional<QByteArray> file; // none: no settings file at all
        QString department;
    } cases[] = {
        {"no file", std::nullopt, QString()},
        {"only the database", QByteArray("[database]\npostgresql=host=db\n"), QString()},
        {"department", QByteArray("[report]\ndepartment=Кафедра высшей математики\n"),
         QStringLiteral("Кафедра высшей математики")},
        {"with commas, unquoted",
         QByteArray("[report]\ndepartment = Кафедра физики, химии и биологии \n"),
         QStringLiteral("Кафедра физики, химии и биологии")},
        {"quoted", QByteArray("[report]\ndepartment=\"Кафедра «Мосты»\"\n"),
         QStringLiteral("Кафедра «Мосты»")},
        {"beside the server",
         QByteArray("[database]\npostgresql=host=db\n[report]\ndepartment=К\n"),
         QStringLiteral("К")},
    };
    for (const auto& test : cases) {
        QTemporaryDir folder;
        // With no value in the row the folder stays empty, which is how "no file" differs from a
        // file with nothing in it.
        if (test.file)
            writeSettings(folder.path(), *test.file);
        EXPECT_EQ(ReportSettings::department(folder.path()), test.department) << test.name;
    }
}

// An empty name means that none was set, so a file that is there but can't be read has to throw
// instead of passing for that.
TEST(ReportSettingsTest, AnUnreadableFileIsAnErrorNotAnEmptyName)
{
    QTemporaryDir folder;
    // A folder bearing the file's name can't be read as a file even by root, for whom permission
    // bits would not do.
    ASSERT_TRUE(QDir(folder.path()).mkdir(DatabaseSettings::fileName()));
    EXPECT_THROW(ReportSettings::department(folder.path()), EDatabaseError);
}

} // namespace
