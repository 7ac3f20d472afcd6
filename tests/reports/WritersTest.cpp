// The CSV and PDF files as written: read back with a CSV reader and with poppler's pdftotext
// and pdfinfo, and compared with the sums of the totals. A file that the disk refuses is an
// error naming the file and the system's reason, and leaves nothing behind.

#include "CsvWriter.h"
#include "ReportDocument.h"
#include "ReportError.h"
#include "ReportFiles.h"
#include "ReportsFixture.h"
#include "SmallFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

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

// Names that a spreadsheet would run as formulas, each as a teacher with load; the cell read
// back from the CSV.
struct GuardCase {
    const char* name;
    const char* teacher;
    const char* cell;
};

class CsvGuardTest : public WritersTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(CsvGuardTest, AFormulaIsWrittenAsTextAndNumbersStayNumbers)
{
    const QString teacher = QString::fromUtf8(GetParam().teacher);
    const qint64 key =
        db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"), {teacher});
    // More hours conducted than planned: the remaining hours are a negative number.
    db.exec(QStringLiteral("INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, "
                           "Проведено) VALUES(2030, 1, 1, ?, 1000)"),
            {key});
    CsvWriter::write(totalsTable(TotalsQuery::read(engine(), {2030, 1})),
                     file(QStringLiteral("g.csv")));

    const std::vector<QStringList> lines = ReportFiles::parseCsv(
        QString::fromUtf8(ReportFiles::readAll(file(QStringLiteral("g.csv"))).mid(3)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1][0], QString::fromUtf8(GetParam().cell));
    const qint64 remaining = lines[1][4].toLongLong();
    EXPECT_LT(remaining, 0) << lines[1][4].toStdString();
    EXPECT_EQ(lines[1][4], QString::number(remaining));
}

// One case a line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvGuardTest,
    ::testing::Values(
        GuardCase{"Equals", "=HYPERLINK(\"http://example.com\",\"x\")", "'=HYPERLINK(\"http://example.com\",\"x\")"},
        GuardCase{"Plus", "+7(495)1234567", "'+7(495)1234567"},
        GuardCase{"MinusSum", "-2+3", "'-2+3"},
        GuardCase{"At", "@SUM(A1:A9)", "'@SUM(A1:A9)"},
        GuardCase{"Tab", "\t=1+1", "'\t=1+1"},
        GuardCase{"CarriageReturn", "\r=1+1", "'\r=1+1"},
        GuardCase{"NegativeNumber", "-5", "-5"},
        GuardCase{"PlainName", "Орлова = Орлова-Петрова", "Орлова = Орлова-Петрова"},
        GuardCase{"ApostropheAlready", "'=1", "'=1"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Where the write is refused, and the reason the message must give in the user's words.
struct RefusalCase {
    const char* name;
    SmallFileSystem::State disk;
    const char* reason;
};

class RefusedWriteTest : public WritersTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedWriteTest, IsAnErrorNamingTheFileAndTheReasonAndLeavesNothing)
{
    const SmallFileSystem disk(GetParam().disk);
    if (!disk.mounted())
        GTEST_SKIP() << disk.whyNot().toStdString();
    const ReportTable table = totalsTable(TotalsQuery::read(engine(), {}));
    const QString csv = disk.path() + QStringLiteral("/t.csv");
    const QString pdf = disk.path() + QStringLiteral("/t.pdf");
    const std::pair<QString, std::function<void()>> writes[] = {
        {csv, [&] { CsvWriter::write(table, csv); }},
        {pdf, [&] { ReportDocument::writePdf(table, kLetterhead, pdf); }},
    };
    for (const auto& [path, write] : writes) {
        try {
            write();
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EReportError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Не удалось записать файл «%1»: %2")
                                           .arg(path, QString::fromUtf8(GetParam().reason)));
        }
    }
    EXPECT_EQ(disk.entries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedWriteTest,
                         ::testing::Values(RefusalCase{"Full", SmallFileSystem::State::full,
                                                       "на диске не осталось места"},
                                           RefusalCase{
                                               "ReadOnly", SmallFileSystem::State::readOnly,
                                               "файловая система доступна только для чтения"}),
                         [](const auto& info) { return std::string(info.param.name); });

// For its lifetime, files of this process may grow to `bytes` and no further; a write past that
// fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_oldSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldSignal)(int);
};

// A PDF of many pages goes to the disk while its later pages are still being drawn; a write
// refused part way names the reason, leaves the older file of the name as it was, and leaves no
// part of the new one.
TEST_F(WritersTest, APdfRefusedPartWayLeavesTheOlderFileAndNoPart)
{
    ReportTable table = totalsTable(TotalsQuery::read(engine(), {}));
    const ReportRow row = table.rows.front();
    table.rows.assign(1500, row);
    const QString path = file(QStringLiteral("t.pdf"));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    try {
        const FileSizeLimit limit(16 * 1024);
        ReportDocument::writePdf(table, kLetterhead, path);
        ADD_FAILURE() << "no error";
    } catch (const EReportError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Не удалось записать файл «%1»: файл слишком велик").arg(path));
    }
    EXPECT_EQ(ReportFiles::readAll(path), QByteArray("older"));
    EXPECT_EQ(
        QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("t.pdf")});
}

// A folder under the file's name, and for a user whom permissions bind, a folder that cannot be
// written; an older file of the name stays as it was.
TEST_F(WritersTest, AFolderOrAFolderWithoutRightsIsNamedWithItsReason)
{
    const ReportTable table = totalsTable(TotalsQuery::read(engine(), {}));
    const QString folder = file(QStringLiteral("папка.csv"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<std::pair<QString, QString>> cases = {{folder, "это папка, а не файл"}};
    const QString locked = file(QStringLiteral("закрытая"));
    if (::geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(locked));
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        cases.emplace_back(locked + QStringLiteral("/t.csv"), "отказано в доступе");
    }
    for (const auto& [path, reason] : cases) {
        try {
            CsvWriter::write(table, path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EReportError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, reason));
        }
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

} // namespace
