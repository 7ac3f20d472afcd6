// The printed pages as pdftotext reads them back: every page carries the department, the
// period, the day printed and "Страница N из M"; each name stands whole on one line, a name too
// wide for an upright page turning the pages to landscape; the load sheet ends with the lines to
// sign on its last page, however many rows fill the pages before them.

#include "ReportDocument.h"
#include "ReportFiles.h"
#include "ReportsFixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const ReportLetterhead kLetterhead = {QStringLiteral("Кафедра прикладной математики"),
                                      {2026, 12, 15}};

class PagesTest : public ReportsFixture {
protected:
    // The pages' texts, laid out as printed: a table row stays on one line.
    std::vector<QString> writtenPages(const ReportTable& table,
                                      const ReportLetterhead& letterhead = kLetterhead)
    {
        const QString path = m_out.filePath(QStringLiteral("report.pdf"));
        ReportDocument::writePdf(table, letterhead, path);
        const QString text = ReportFiles::popplerOutput(
            QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QStringList pages = text.split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return {pages.begin(), pages.end()};
    }
    QString pageSize() const
    {
        const QString info = ReportFiles::popplerOutput(
            QStringLiteral("pdfinfo"), {m_out.filePath(QStringLiteral("report.pdf"))});
        return QRegularExpression(QStringLiteral("Page size:\\s+(\\S+ x \\S+)"))
            .match(info)
            .captured(1);
    }
    qint64 addTeacher(const QString& name)
    {
        return db.insert(QStringLiteral("INSERT INTO Преподаватель(ФИО) VALUES(?)"), {name});
    }
    void addLoad(qint64 teacher, int conducted)
    {
        db.exec(QStringLiteral(
                    "INSERT INTO Тарвело(Год, Семестр, Дисциплина, Преподаватель, Проведено) "
                    "VALUES(2025, 1, 1, ?, ?)"),
                {teacher, conducted});
    }

    QTemporaryDir m_out;
};

const QString kPortrait = QStringLiteral("595 x 842");
const QString kLandscape = QStringLiteral("842 x 595");

TEST_F(PagesTest, EveryPageOfAManyPageReportCarriesTheLetterheadAndItsNumber)
{
    QStringList names;
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 400; ++i) {
        names << QStringLiteral("Соколова Анна %1").arg(i, 3, 10, QLatin1Char('0'));
        addLoad(addTeacher(names.back()), i);
    }
    db.exec(QStringLiteral("COMMIT"));
    const DepartmentTotals totals = TotalsQuery::read(engine(), {2025, 1});

    const std::vector<QString> pages = writtenPages(totalsTable(totals));
    ASSERT_GT(pages.size(), 5u);
    const QString count = QString::number(pages.size());
    for (size_t page = 0; page < pages.size(); ++page) {
        const QString& text = pages[page];
        EXPECT_TRUE(text.contains(kLetterhead.department)) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Сводка нагрузки"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("2025 год, 1 семестр"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Напечатано 15.12.2026"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из %2").arg(page + 1).arg(count)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Проведено"))) << "headings on " << page;
    }
    // Every name whole on its line, once, in the totals' order, then the department's sums.
    const QString all = QStringList(pages.begin(), pages.end()).join(QLatin1Char('\n'));
    qsizetype at = 0;
    for (const TeacherTotals& teacher : totals.teachers) {
        const qsizetype found = all.indexOf(teacher.name, at);
        ASSERT_GE(found, 0) << teacher.name.toStdString();
        EXPECT_EQ(all.indexOf(teacher.name, found + 1), -1) << teacher.name.toStdString();
        at = found + teacher.name.size();
    }
    EXPECT_TRUE(pages.back().contains(QRegularExpression(QStringLiteral("Итого\\s+%1\\s+%2\\s+%3")
                                                             .arg(totals.sum.rows)
                                                             .arg(totals.sum.hours)
                                                             .arg(totals.sum.conducted))))
        << pages.back().toStdString();
    EXPECT_EQ(pageSize(), kPortrait);
}

TEST_F(PagesTest, NamesStayOnOneLineTurningThePageOrShortenedOnlyBeyondIt)
{
    const struct {
        const char* name;
        int length; // characters of the long name
        const QString& size;
        bool whole;
    } cases[] = {
        {"fits upright", 20, kPortrait, true},
        {"needs landscape", 65, kLandscape, true},
        {"wider than landscape", 400, kLandscape, false},
    };
    for (const auto& c : cases) {
        const QString word = QStringLiteral("Длинноимённая ");
        QString name;
        while (name.size() < c.length)
            name += word;
        name = name.left(c.length).trimmed();
        const qint64 teacher = addTeacher(name);
        addLoad(teacher, 123456789);
        const DepartmentTotals totals = TotalsQuery::read(engine(), {2025, 1});

        const std::vector<QString> pages = writtenPages(totalsTable(totals));
        ASSERT_EQ(pages.size(), 1u) << c.name;
        EXPECT_EQ(pageSize(), c.size) << c.name;
        const QString line =
            pages.front().split(QLatin1Char('\n')).filter(QStringLiteral("123456789")).value(0);
        if (c.whole) {
            EXPECT_TRUE(line.contains(name)) << c.name << ": " << line.toStdString();
        } else {
            EXPECT_TRUE(line.contains(name.left(60))) << c.name << ": " << line.toStdString();
            EXPECT_TRUE(line.contains(QStringLiteral("…"))) << c.name;
        }
        // The numbers beside the name are never cut.
        EXPECT_TRUE(
            line.contains(QRegularExpression(QStringLiteral("\\s1\\s+144\\s+123456789\\s"))))
            << c.name << ": " << line.toStdString();
        db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Преподаватель = ?"), {teacher});
    }
}

TEST_F(PagesTest, WithoutADepartmentThePageStartsWithTheTitle)
{
    const std::vector<QString> pages =
        writtenPages(totalsTable(TotalsQuery::read(engine(), {})), {QString(), {2026, 1, 2}});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front().trimmed().split(QLatin1Char('\n')).front().trimmed(),
              QStringLiteral("Сводка нагрузки"));
    EXPECT_TRUE(pages.front().contains(QStringLiteral("Напечатано 02.01.2026")));
    EXPECT_TRUE(pages.front().contains(QStringLiteral("Страница 1 из 1")));
}

// A window whose reading failed holds a report without columns; printing it is one bare page.
TEST_F(PagesTest, AReportWithoutColumnsIsOnePage)
{
    const std::vector<QString> pages = writtenPages(ReportTable());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages.front().contains(QStringLiteral("Страница 1 из 1")));
}

// Rows are added one at a time until the table itself runs onto a second page, so that the
// table's end meets every place near the foot of the first page, the signatures among them
// forced onto a page of their own.
TEST_F(PagesTest, LoadSheetEndsWithTheLinesToSignOnItsLastPage)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int row = 0; row < 30; ++row)
        addLoad(load.petrova, row);
    db.exec(QStringLiteral("COMMIT"));
    const QRegularExpression teacherLine(QStringLiteral("Преподаватель\\s+_+\\s+/ Петрова Анна /"));
    const QRegularExpression headLine(QStringLiteral("Заведующий кафедрой\\s+_+\\s+/ _+ /"));
    bool signaturesAlone = false;
    bool tableOnTwoPages = false;
    // Петрова has two rows of her own besides these.
    for (int rows = 33; rows <= 120 && !tableOnTwoPages; ++rows) {
        addLoad(load.petrova, rows);
        const std::vector<QString> pages =
            writtenPages(loadSheetTable(LoadSheetQuery::read(engine(), load.petrova, {})));
        ASSERT_FALSE(pages.empty());
        for (size_t page = 0; page + 1 < pages.size(); ++page)
            EXPECT_FALSE(pages[page].contains(teacherLine) || pages[page].contains(headLine))
                << rows << " rows, page " << page;
        const QString& last = pages.back();
        EXPECT_TRUE(last.contains(teacherLine)) << rows << " rows:\n" << last.toStdString();
        EXPECT_TRUE(last.contains(headLine)) << rows << " rows";
        EXPECT_LT(last.indexOf(headLine), last.indexOf(QStringLiteral("Напечатано")));
        EXPECT_TRUE(last.contains(QStringLiteral("Страница %1 из %1").arg(pages.size())));
        const QString all = QStringList(pages.begin(), pages.end()).join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(QStringLiteral("строк: %1").arg(rows))) << rows;
        EXPECT_LT(all.indexOf(QStringLiteral("Итого")), all.indexOf(teacherLine)) << rows;
        const bool totalsOnLast = last.contains(QStringLiteral("Итого"));
        signaturesAlone = signaturesAlone || (pages.size() > 1 && !totalsOnLast);
        tableOnTwoPages = pages.size() > 1 && totalsOnLast;
    }
    EXPECT_TRUE(signaturesAlone) << "the signatures never needed a page of their own";
    EXPECT_TRUE(tableOnTwoPages) << "the rows never reached a second page";
}

} // namespace
