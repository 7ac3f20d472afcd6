// The year and semester chosen above the load list, on either engine: the list holds the rows
// that an independent statement finds for that period, a new row takes the period, the choice
// comes back at the next start, and "Сводка" opens on it. "Перенести нагрузку…" copies the
// chosen year into the next once, and says how many rows it copied and skipped.

#include "ReportTableModel.h"
#include "TotalsWindow.h"
#include "WindowsFixture.h"

#include <QDate>
#include <algorithm>

namespace {

// Stores rows whose year, semester or teacher differ before the program starts, then drives the
// two period boxes and compares what the program lists with what a separate statement finds in the
// same database. The tests run once for each engine.
class LoadPeriodFixture : public WindowsFixture, public ::testing::WithParamInterface<EngineKind> {
protected:
    LoadPeriodFixture() : WindowsFixture(GetParam()) {}

    // The rows go in before start(), so the program's first reading already finds them.
    void SetUp() override
    {
        teacher = addTeacher(QStringLiteral("Иванов"));
        other = addTeacher(QStringLiteral("Петров"));
        algebra = addDiscipline(QStringLiteral("Алгебра"), 72);
        // A default QVariant is stored as NULL: one row has no semester and one has no year, and a
        // chosen period has to leave such rows out.
        const QVariant none;
        // Six rows belong to Иванов and one to Петров. For 2025 Иванов has three (semesters 1, 2
        // and none) and Петров one, which gives the four rows that the carry-over test counts.
        const std::vector<QVariantList> rows = {
            {2024, 1, teacher},    {2024, 2, teacher}, {2025, 1, teacher}, {2025, 2, teacher},
            {2025, none, teacher}, {none, 1, teacher}, {2025, 1, other},
        };
        for (const QVariantList& row : rows)
            db.insert(QStringLiteral("INSERT INTO Тарвело (Год, Семестр, Дисциплина, "
                                     "Преподаватель) VALUES (?, ?, ?, ?)"),
                      {row[0], row[1], algebra, row[2]});
        start();
    }

    // Chooses an entry of a period box as a user does: the box takes the focus (the years with
    // rows are offered then), an entry is picked.
    static void choose(TComboBox* box, const QString& entry)
    {
        box->setFocus(Qt::TabFocusReason);
        // findText gives -1 for an entry the box does not offer. The assertion then leaves just
        // this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const int index = box->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's pick, so the signal
        // is sent by hand.
        emit box->activated(index);
    }
    void choosePeriod(const QString& year, const QString& semester)
    {
        // The year is applied before the semester, so the list passes through the new year with
        // the old semester on the way.
        ASSERT_NO_FATAL_FAILURE(choose(Form1->ComboBox1, year));
        ASSERT_NO_FATAL_FAILURE(choose(Form1->ComboBox2, semester));
    }
    // The keys of the load rows the list holds, in ascending order.
    static std::vector<qint64> listed()
    {
        std::vector<qint64> keys;
        TDataSet* load = DataModule2->Tarvelo;
        // A closed list counts as an empty one.
        if (!load->active())
            return keys;
        // The walk moves the list's own cursor and leaves it at the end, so the current row is not
        // the same after this call.
        for (load->first(); !load->eof(); load->next())
            keys.push_back(DataModule2->TarveloКод->value().toLongLong());
        // The list has a display order of its own; sorting makes it comparable with keysWhere,
        // which orders by key.
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // Limited to Иванов, the teacher the program starts on, because the load list shows one
    // teacher's rows. The condition is pasted into the statement as it stands, so it has to be
    // valid SQL.
    std::vector<qint64> keysWhere(const QString& condition) const
    {
        std::vector<qint64> keys;
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT Код FROM Тарвело WHERE Преподаватель = ? AND ")
                         + condition + QStringLiteral(" ORDER BY Код"),
                     {teacher}))
            keys.push_back(row[0].toLongLong());
        return keys;
    }

    qint64 teacher = 0, other = 0, algebra = 0;
};

INSTANTIATE_TEST_SUITE_P(BothEngines, LoadPeriodFixture, ::testing::ValuesIn(kBothEngines),
                         [](const auto& info) { return engineName(info.param); });

// One choice in the two boxes, where "все" sets no limit; with both on "все" the condition is "1 =
// 1", which holds for each row.
struct PeriodCase {
    const char* year;
    const char* semester;
    const char* condition; // the same period, as an independent statement says it
};

TEST_P(LoadPeriodFixture, TheListHoldsThePeriodsRowsAsAStatementFindsThem)
{
    EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("все"));
    EXPECT_EQ(Form1->ComboBox2->currentText(), QStringLiteral("все"));
    const QString thisYear = QString::number(QDate::currentDate().year());
    // For example, "2025" with "все" finds three rows, the one without a semester included, and
    // "все" with "1" finds three, the one without a year included. The last case checks that the
    // limits can be lifted again.
    const std::vector<PeriodCase> cases = {
        {"все", "все", "1 = 1"},
        {"2025", "все", "Год = 2025"},
        {"все", "1", "Семестр = 1"},
        {"2025", "2", "Год = 2025 AND Семестр = 2"},
        {"2024", "1", "Год = 2024 AND Семестр = 1"},
        {"все", "все", "1 = 1"},
    };
    // Checked before the boxes are touched, so a wrong starting list is not taken for a fault of
    // the choice.
    ASSERT_EQ(listed(), keysWhere(QStringLiteral("1 = 1")));
    for (const PeriodCase& period : cases) {
        ASSERT_NO_FATAL_FAILURE(
            choosePeriod(QString::fromUtf8(period.year), QString::fromUtf8(period.semester)));
        EXPECT_EQ(listed(), keysWhere(QString::fromUtf8(period.condition)))
            << period.year << " " << period.semester;
    }
    // This year is offered though it has no rows: its list is empty.
    ASSERT_NO_FATAL_FAILURE(choosePeriod(thisYear, QStringLiteral("все")));
    // The expected keys are read from the database too, so the comparison does not depend on the
    // date of the run.
    EXPECT_EQ(listed(), keysWhere(QStringLiteral("Год = ") + thisYear));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(LoadPeriodFixture, ANewRowTakesTheChosenYearAndSemester)
{
    ASSERT_NO_FATAL_FAILURE(choosePeriod(QStringLiteral("2024"), QStringLiteral("2")));
    click(Form1->DBNavigator1, TNavigateBtn::nbInsert);
    // The new row is recognised by having the highest key in the table.
    const qint64 inserted = db.scalar(QStringLiteral("SELECT max(Код) FROM Тарвело")).toLongLong();
    // Read from the database, not from the list: the Insert button stores the row at once.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Год, Семестр, Преподаватель FROM Тарвело "
                                     "WHERE Код = ?"),
                      {inserted}),
              (std::vector<QVariantList>{{2024, 2, teacher}}));
    // Two rows now: the one from SetUp and the new one, which stays in the list because it has the
    // chosen period.
    EXPECT_EQ(listed(), keysWhere(QStringLiteral("Год = 2024 AND Семестр = 2")));

    // The Insert key: the new row shows the period before anything is typed.
    Form1->DBGrid1->setFocus();
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Insert);
    // The key just opens the row, so the values are read from the list's fields and not from the
    // database.
    EXPECT_EQ(DataModule2->TarveloГод->value().toInt(), 2024);
    EXPECT_EQ(DataModule2->TarveloСеместр->value().toInt(), 2);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_P(LoadPeriodFixture, TheChoiceComesBackAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(choosePeriod(QStringLiteral("2025"), QStringLiteral("1")));
    // TearDown and start() stand for closing the program and running it again. The database
    // outlives this, since keysWhere still reads it afterwards.
    TearDown();
    start();
    EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(Form1->ComboBox2->currentText(), QStringLiteral("1"));
    EXPECT_EQ(listed(), keysWhere(QStringLiteral("Год = 2025 AND Семестр = 1")));

    // Going back to "все" has to be remembered as well, or the next start would bring 2025 back.
    ASSERT_NO_FATAL_FAILURE(choosePeriod(QStringLiteral("все"), QStringLiteral("все")));
    TearDown();
    start();
    EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("все"));
    EXPECT_EQ(listed(), keysWhere(QStringLiteral("1 = 1")));
}

TEST_P(LoadPeriodFixture, SummaryOpensOnTheChosenPeriod)
{
    ASSERT_NO_FATAL_FAILURE(choosePeriod(QStringLiteral("2024"), QStringLiteral("2")));
    Form1->N2->trigger();
    ASSERT_NE(Form1->totalsWindow(), nullptr);
    // Checked both before and after the reading, which must not change the period.
    EXPECT_EQ(Form1->totalsWindow()->chosenPeriod().year, 2024);
    EXPECT_EQ(Form1->totalsWindow()->chosenPeriod().semester, 2);
    // The rows are read away from the window's thread.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->totalsWindow()->reading(); }, 10000));
    EXPECT_EQ(Form1->totalsWindow()->chosenPeriod().year, 2024);
    EXPECT_EQ(Form1->totalsWindow()->model().rowCount(), 2); // Иванов and the totals

    ASSERT_NO_FATAL_FAILURE(choosePeriod(QStringLiteral("все"), QStringLiteral("все")));
    // The totals window exists by now; the same menu item has to bring it to the new choice.
    Form1->N2->trigger();
    EXPECT_FALSE(Form1->totalsWindow()->chosenPeriod().year);
    EXPECT_FALSE(Form1->totalsWindow()->chosenPeriod().semester);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A changed row that cannot be saved keeps the list and the choice where they were.
TEST_P(LoadPeriodFixture, ARowInHandThatCannotBeSavedKeepsThePeriod)
{
    Form1->DBGrid1->setFocus();
    // End goes to the last of the seven columns and Left to the sixth, "Проведено".
    QTest::keyClick(Form1->DBGrid1, Qt::Key_End);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Left);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    const qint64 edited = DataModule2->TarveloКод->value().toLongLong();
    // With the row gone from the database, the save that a change of period brings about has to
    // fail.
    db.exec(QStringLiteral("DELETE FROM Тарвело WHERE Код = ?"), {edited});

    ASSERT_NO_FATAL_FAILURE(choose(Form1->ComboBox1, QStringLiteral("2025")));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // choose() itself put the box on "2025", so "все" here shows that the program set it back.
    EXPECT_EQ(Form1->ComboBox1->currentText(), QStringLiteral("все"));
    EXPECT_FALSE(DataModule2->loadPeriod().year);
    EXPECT_TRUE(DataModule2->Tarvelo->editing());
}

TEST_P(LoadPeriodFixture, CarryOverCopiesTheChosenYearOnceAndSaysHowMany)
{
    ASSERT_NO_FATAL_FAILURE(choose(Form1->ComboBox1, QStringLiteral("2025")));
    Form1->N5->trigger();
    // No answer was queued, and the default one accepts the question; the second box reports the
    // result.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Question);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Скопировать нагрузку 2025 года "
                                                                "в 2026 год")));
    EXPECT_EQ(dialogs.boxes[1].kind, RecordingDialogs::Kind::Information);
    // Four rows: three of Иванов's and one of Петров's, so the copy is not limited to the teacher
    // in the list.
    EXPECT_EQ(dialogs.boxes[1].text,
              QStringLiteral("Скопировано в 2026 год строк: 4.\nПропущено (в 2026 году уже "
                             "есть): 0."));
    const QString copies =
        QStringLiteral("SELECT Семестр, Дисциплина, Преподаватель, Проведено FROM Тарвело "
                       "WHERE Год = 2026 ORDER BY Код");
    const QVariant none;
    // In key order the copies follow the originals, and the missing semester stays missing.
    const std::vector<QVariantList> expected = {{1, algebra, teacher, none},
                                                {2, algebra, teacher, none},
                                                {none, algebra, teacher, none},
                                                {1, algebra, other, none}};
    EXPECT_EQ(db.rows(copies), expected);
    EXPECT_GE(Form1->ComboBox1->findText(QStringLiteral("2026")), 0);

    dialogs.clear();
    Form1->N5->trigger();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    // The second run finds its four rows already in 2026 and adds none.
    EXPECT_EQ(dialogs.boxes[1].text,
              QStringLiteral("Скопировано в 2026 год строк: 0.\nПропущено (в 2026 году уже "
                             "есть): 4."));
    EXPECT_EQ(db.rows(copies), expected);

    dialogs.clear();
    // The refusal is queued before the year is changed, so that change must not raise a box of its
    // own; the count of one below confirms it.
    dialogs.answerNext(false);
    ASSERT_NO_FATAL_FAILURE(choose(Form1->ComboBox1, QStringLiteral("2024")));
    Form1->N5->trigger();
    EXPECT_EQ(dialogs.boxes.size(), 1u) << "cancelled: nothing copied, nothing more said";
    EXPECT_EQ(db.rows(copies), expected);
}

} // namespace
