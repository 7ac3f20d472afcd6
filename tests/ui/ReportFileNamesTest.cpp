// The names and the folder a save dialog offers: a name that says what the file holds, a
// teacher's name that can never add a folder to the path, and the documents folder at first,
// then the folder last chosen.

#include "ReportFileNames.h"
#include "SaveFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(ReportFileNamesTest, SayThePeriodAndTheTeacher)
{
    const ReportPeriod all;
    const ReportPeriod year{2025, std::nullopt};
    const ReportPeriod semester{2025, 2};
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {ReportFileNames::totals(all), QStringLiteral("сводка")},
        {ReportFileNames::totals(year), QStringLiteral("сводка-2025")},
        {ReportFileNames::totals(semester), QStringLiteral("сводка-2025-семестр2")},
        {ReportFileNames::loadSheet(QStringLiteral("Иванов Пётр"), all),
         QStringLiteral("лист-нагрузки-Иванов Пётр")},
        {ReportFileNames::loadSheet(QStringLiteral("Иванов Пётр"), semester),
         QStringLiteral("лист-нагрузки-Иванов Пётр-2025-семестр2")},
        // Outside input never makes a path climb or leave the folder.
        {ReportFileNames::loadSheet(QStringLiteral("../../etc/passwd"), all),
         QStringLiteral("лист-нагрузки-.._.._etc_passwd")},
        {ReportFileNames::loadSheet(QStringLiteral("a\\b:c*d?\"e<f>g|h\ti"), all),
         QStringLiteral("лист-нагрузки-a_b_c_d__e_f_g_h_i")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name, c.expected);
        EXPECT_FALSE(c.name.contains(QLatin1Char('/'))) << c.name.toStdString();
    }
}

TEST(SaveFolderTest, DocumentsFirstThenTheFolderLastChosen)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(SaveFolder::suggestedPath(QStringLiteral("сводка.csv")),
              QDir(documents).filePath(QStringLiteral("сводка.csv")));

    SaveFolder::remember(QStringLiteral("/srv/кафедра/отчёты/сводка.csv"));
    EXPECT_EQ(SaveFolder::suggestedPath(QStringLiteral("сводка.pdf")),
              QStringLiteral("/srv/кафедра/отчёты/сводка.pdf"));
    // A cancelled dialog keeps the folder.
    SaveFolder::remember(QString());
    EXPECT_EQ(SaveFolder::suggestedPath(QStringLiteral("x.pdf")),
              QStringLiteral("/srv/кафедра/отчёты/x.pdf"));
}

} // namespace
