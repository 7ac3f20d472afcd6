// The CSV and PDF files as written: read back with a CSV reader and with poppler's pdftotext
// and pdfinfo, and compared with the sums of the totals.

#include "CsvWriter.h"
#include "ReportDocument.h"
#include "ReportError.h"
#include "ReportFiles.h"
#include "ReportsFixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const ReportLetterhead kLetterhead = {QStringLiteral("Кафедра высшей математики"), {2026, 12, 15}};

class WritersTest : public ReportsFixture {
protected:
    QString file(const QString& name) const { return m_out.filePath(name); }

    // The PDF's text with runs of blanks made one, so table cells read as words.
    QString pdfText(const QString& path) const
    {
        return ReportFiles::popplerOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
            .simplified();
    }

private:
    QTemporaryDir m_out;
};

TEST_F(WritersTest, CsvReadsBackAsTheTableWithBomAndSemicolons)
{
    const ReportTable table = totalsTable(TotalsQuery::read(engine(), {}));
    CsvWriter::write(table, file(QStringLiteral("t.csv")));

    const QByteArray bytes = ReportFiles::readAll(file(QStringLiteral("t.csv")));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const std::vector<QStringList> lines = ReportFiles::parseCsv(QString::fromUtf8(bytes.mid(3)));
    ASSERT_EQ(lines.size(), table.rows.size() + 2);
    EXPECT_EQ(lines.front(), table.columns);
    for (size_t i = 0; i < table.rows.size(); ++i)
        EXPECT_EQ(lines[i + 1], table.rows[i].cells) << i;
    EXPECT_EQ(lines.back(), table.totals.cells);
    // The name with ";" and a quote comes back whole, in its own column.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QStringList& line) {
        return line[0] == QStringLiteral("Сидоров; \"младший\"");
    }));
}

TEST_F(WritersTest, CsvOfALoadSheetKeepsEmptyCellsEmpty)
{
    CsvWriter::write(loadSheetTable(LoadSheetQuery::read(engine(), load.ivanov, {})),
                     file(QStringLiteral("s.csv")));
    const std::vector<QStringList> lines = ReportFiles::parseCsv(
        QString::fromUtf8(ReportFiles::readAll(file(QStringLiteral("s.csv"))).mid(3)));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], (QStringList{"2024", "2", "Физика", "72", "", "72", ""}));
    EXPECT_EQ(lines[7][3], QStringLiteral("288"));
}

TEST_F(WritersTest, PdfHoldsTheNamesAndSumsOnA4)
{
    const DepartmentTotals totals = TotalsQuery::read(engine(), {2025, 1});
    ReportDocument::writePdf(totalsTable(totals), kLetterhead, file(QStringLiteral("t.pdf")));

    const QString text = pdfText(file(QStringLiteral("t.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Сводка нагрузки"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2025 год, 1 семестр")));
    for (const TeacherTotals& teacher : totals.teachers) {
        // A long name may wrap inside its cell; each of its words is there.
        for (const QString& word : teacher.name.split(QLatin1Char(' ')))
            EXPECT_TRUE(text.contains(word)) << word.toStdString();
    }
    for (const qint64 sum :
         {totals.sum.rows, totals.sum.hours, totals.sum.conducted, totals.sum.remaining()})
        EXPECT_TRUE(text.contains(QStringLiteral(" %1 ").arg(sum)))
            << sum << " in " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Итого")));
    // Петрова and Иванов conducted more than planned in this period.
    EXPECT_TRUE(text.contains(QStringLiteral("сверх плана")));

    const QString info =
        ReportFiles::popplerOutput(QStringLiteral("pdfinfo"), {file(QStringLiteral("t.pdf"))});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)"))))
        << info.toStdString();
}

TEST_F(WritersTest, PdfOfManyTeachersRunsOverSeveralPages)
{
    for (int i = 0; i < 120; ++i) {
        const qint64 key =
            db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"),
                      {QStringLiteral("Преподаватель %1").arg(i, 3, 10, QLatin1Char('0'))});
        db.exec(QStringLiteral(
                    "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                    "VALUES(2025, 1, 1, ?, 1)"),
                {key});
    }
    const DepartmentTotals totals = TotalsQuery::read(engine(), {});
    ReportDocument::writePdf(totalsTable(totals), kLetterhead, file(QStringLiteral("many.pdf")));
    const QString info =
        ReportFiles::popplerOutput(QStringLiteral("pdfinfo"), {file(QStringLiteral("many.pdf"))});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_GT(pages.captured(1).toInt(), 1);
    const QString text = pdfText(file(QStringLiteral("many.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Преподаватель 000")));
    EXPECT_TRUE(text.contains(QStringLiteral("Преподаватель 119")));
    EXPECT_TRUE(text.contains(QStringLiteral(" %1 ").arg(totals.sum.hours)));
}

TEST_F(WritersTest, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing)
{
    const ReportTable table = totalsTable(TotalsQuery::read(engine(), {}));
    const QString path = file(QStringLiteral("no-such-folder/t.csv"));
    EXPECT_THROW(CsvWriter::write(table, path), EReportError);
    EXPECT_THROW(
        ReportDocument::writePdf(table, kLetterhead, file(QStringLiteral("no-such-folder/t.pdf"))),
        EReportError);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
