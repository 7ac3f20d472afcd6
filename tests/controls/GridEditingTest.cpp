// The grid's cell editor: what it writes and when, what it refuses, focus leaving the grid,
// clicks, and the columns' titles and widths.

#include "ControlsFixture.h"
#include "TDataSet.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <ostream>

namespace {

QLineEdit* lineEditor(const TDBGrid* grid)
{
    return qobject_cast<QLineEdit*>(grid->cellEditor());
}

QPoint cellCentre(const TDBGrid* grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

class GridEditing : public ControlsFixture {
protected:
    void SetUp() override
    {
        addDisciplines();
        openDisciplines();
        grid = makeDisciplineGrid();
        showAndFocus(grid);
    }
    TDBGrid* grid = nullptr;
};

// A value the field refuses is reported when the row is left, and the editor keeps the text
// so that the user can correct it.
TEST_F(GridEditing, BadIntegerShowsTheErrorAndKeepsTheEditor)
{
    press(Qt::Key_Right);
    type(QStringLiteral("+"));
    press(Qt::Key_Down);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("«+» — не целое число."));
    EXPECT_EQ(disciplines.currentRow(), 0);
    EXPECT_EQ(disciplines.state(), TDataSetState::dsEdit);
    ASSERT_NE(lineEditor(grid), nullptr);
    EXPECT_EQ(lineEditor(grid)->text(), QStringLiteral("+"));
    EXPECT_EQ(QApplication::focusWidget(), grid->cellEditor());

    // Corrected, the same key now posts.
    type(QStringLiteral("8"));
    press(Qt::Key_Down);
    EXPECT_EQ(disciplineFile(),
              (std::vector<std::string>{"Algebra|8", "Biology|36", "Chemistry|90"}));
    EXPECT_EQ(disciplines.currentRow(), 1);
}

// A text field takes no more characters than it holds.
TEST_F(GridEditing, TextEditorStopsAtTheFieldSize)
{
    type(QString(300, QLatin1Char('a')));
    ASSERT_NE(lineEditor(grid), nullptr);
    EXPECT_EQ(lineEditor(grid)->text().size(), 255);
    press(Qt::Key_Down);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT length(Дисциплина) FROM Дисциплина WHERE Часы = 72"))
                  .toInt(),
              255);
}

// F2 opens the editor without typing; typing then changes the row.
TEST_F(GridEditing, F2OpensTheEditorWithoutChangingTheRow)
{
    press(Qt::Key_F2);
    ASSERT_NE(lineEditor(grid), nullptr);
    EXPECT_EQ(lineEditor(grid)->text(), QStringLiteral("Algebra"));
    EXPECT_EQ(disciplines.state(), TDataSetState::dsBrowse);
    press(Qt::Key_End);
    type(QStringLiteral("s"));
    EXPECT_EQ(disciplines.state(), TDataSetState::dsEdit);
    press(Qt::Key_Up);
    EXPECT_EQ(disciplineFile()[0], "Algebras|72");
}

// Text that reaches the editor without a key (a paste from the menu or by mouse) also puts
// the row into edit mode, and so can be posted.
TEST_F(GridEditing, PastedTextPutsTheRowIntoEditMode)
{
    press(Qt::Key_F2);
    ASSERT_NE(lineEditor(grid), nullptr);
    QApplication::clipboard()->setText(QStringLiteral("Zoology"));
    lineEditor(grid)->selectAll();
    lineEditor(grid)->paste();
    EXPECT_EQ(disciplines.state(), TDataSetState::dsEdit);
    EXPECT_EQ(lineEditor(grid)->text(), QStringLiteral("Zoology"));
    press(Qt::Key_Down);
    EXPECT_EQ(disciplineFile()[0], "Zoology|72");
}

// With AutoEdit off the first change cannot put the row into edit mode: nothing is typed.
TEST_F(GridEditing, NoTypingWithoutAutoEdit)
{
    disciplinesSource.AutoEdit = false;
    type(QStringLiteral("Z"));
    EXPECT_EQ(disciplines.state(), TDataSetState::dsBrowse);
    ASSERT_NE(lineEditor(grid), nullptr);
    EXPECT_EQ(lineEditor(grid)->text(), QStringLiteral("Algebra"));
}

struct ExitCase {
    const char* name;
    bool cancelOnExit;
    bool newRow; // an appended row, else the first row
    const char* typed; // nullptr: nothing typed
    TDataSetState state;
    int rows;
    std::string cell; // the current cell afterwards
};

// Names the case in gtest's messages.
void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

const ExitCase exitCases[] = {
    {"UntouchedNewRowIsDropped", true, true, nullptr, TDataSetState::dsBrowse, 3, "Chemistry"},
    {"UntouchedNewRowStaysWithoutCancelOnExit", false, true, nullptr, TDataSetState::dsInsert, 4,
     ""},
    {"TypedNewRowKeepsItsTextUnposted", true, true, "Drawing", TDataSetState::dsInsert, 4,
     "Drawing"},
    {"EditorTextIsWrittenUnposted", true, false, "Zoology", TDataSetState::dsEdit, 3, "Zoology"},
    {"EditorTextIsWrittenWithoutCancelOnExit", false, false, "Zoology", TDataSetState::dsEdit, 3,
     "Zoology"},
};

class GridExit : public ControlsFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(GridExit, FocusLeavingTheGrid)
{
    const ExitCase& c = GetParam();
    addDisciplines();
    openDisciplines();
    TDBGridOptions options = TDBGrid::DefaultOptions;
    if (!c.cancelOnExit)
        options.exclude(TDBGridOption::dgCancelOnExit);
    TDBGrid* grid = makeDisciplineGrid(options);
    showAndFocus(grid);
    if (c.newRow) {
        press(Qt::Key_End, Qt::ControlModifier);
        press(Qt::Key_Down);
    }
    if (c.typed)
        type(QString::fromLatin1(c.typed));

    elsewhere->setFocus();

    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
    EXPECT_EQ(disciplines.state(), c.state);
    EXPECT_EQ(grid->model()->rowCount(), c.rows);
    EXPECT_EQ(cell(grid, disciplines.currentRow(), 0), c.cell);
    EXPECT_EQ(disciplineFile(),
              (std::vector<std::string>{"Algebra|72", "Biology|36", "Chemistry|90"}))
        << "leaving the grid posts nothing";
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GridExit, ::testing::ValuesIn(exitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.name);
                         });

// Text that the field refuses keeps the focus in the grid, and the error is shown.
TEST_F(GridEditing, FocusComesBackWhenTheTextCannotBeWritten)
{
    press(Qt::Key_Right);
    type(QStringLiteral("-"));
    elsewhere->setFocus();

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Error);
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), grid->cellEditor());
    EXPECT_EQ(lineEditor(grid)->text(), QStringLiteral("-"));
}

// A click moves the dataset; leaving a changed row by a click posts it.
TEST_F(GridEditing, ClickOnAnotherRowPostsTheChangedRow)
{
    press(Qt::Key_Right);
    type(QStringLiteral("11"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(grid, 2, 0));

    EXPECT_EQ(disciplines.currentRow(), 2);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 0));
    EXPECT_EQ(disciplines.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(disciplineFile()[0], "Algebra|11");
}

// An untouched new row above the clicked row goes away first; the row clicked is the one
// that becomes current.
TEST_F(GridEditing, ClickBelowAnUntouchedNewRowLandsOnTheClickedRow)
{
    press(Qt::Key_Down);
    press(Qt::Key_Insert);
    ASSERT_EQ(cell(grid, 2, 0), "Biology");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(grid, 2, 1));

    EXPECT_EQ(disciplines.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(cell(grid, disciplines.currentRow(), 0), "Biology");
    EXPECT_EQ(grid->currentIndex().column(), 1);
}

// A click on the current cell opens its editor.
TEST_F(GridEditing, ClickOnTheCurrentCellOpensTheEditor)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(grid, 0, 0));
    ASSERT_NE(lineEditor(grid), nullptr);
    EXPECT_EQ(lineEditor(grid)->text(), QStringLiteral("Algebra"));
}

// Moving the dataset from outside (code, another control) moves the grid; text open in the
// editor goes into the row first.
TEST_F(GridEditing, DatasetMovedElsewhereTakesTheEditorText)
{
    press(Qt::Key_Right);
    type(QStringLiteral("7"));
    disciplines.last();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(2, 1));
    EXPECT_EQ(grid->cellEditor(), nullptr);
    EXPECT_EQ(disciplineFile()[0], "Algebra|7");
}

TEST_F(ControlsFixture, DataSourceSetLateShowsTheRows)
{
    addDisciplines();
    openDisciplines();
    TDataSource late;
    auto* grid = new TDBGrid(window.get());
    testers.push_back(std::make_unique<QAbstractItemModelTester>(
        grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    grid->setDataSource(&late);
    late.setDataSet(&disciplines);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->columnCount(), 3) << "without stored columns, one per field";
    EXPECT_EQ(cell(grid, 1, 1), "Biology");
    grid->setDataSource(nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

// Titles: the stored caption, else the field's display name; the stored alignment.
TEST_F(GridEditing, TitlesAndTheirAlignment)
{
    const QAbstractItemModel* model = grid->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Дисциплина"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Часы"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                  & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>()
                  & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    EXPECT_TRUE(grid->horizontalHeader()->isVisible());
    EXPECT_TRUE(grid->verticalHeader()->isVisible());
    EXPECT_EQ(grid->verticalHeader()->width(), TDBGrid::IndicatorWidth);

    grid->setOptions(TDBGridOptions{TDBGridOption::dgEditing});
    EXPECT_FALSE(grid->horizontalHeader()->isVisible());
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
}

// The indicator column draws a mark at the current row only, a different one in each state.
TEST_F(GridEditing, IndicatorMarksTheCurrentRowByState)
{
    const QHeaderView* indicator = grid->verticalHeader();
    auto markAt = [&](int row) {
        const QImage image = indicator->viewport()->grab().toImage();
        const int top = indicator->sectionViewportPosition(row);
        QImage mark = image.copy(0, top, image.width(), indicator->sectionSize(row));
        int dark = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                dark += qGray(mark.pixel(x, y)) < 96 ? 1 : 0;
        return std::make_pair(dark, mark);
    };
    press(Qt::Key_Down);
    const auto [browseDark, browse] = markAt(1);
    EXPECT_GT(browseDark, 0);
    EXPECT_EQ(markAt(0).first, 0);
    EXPECT_EQ(markAt(2).first, 0);

    type(QStringLiteral("Q"));
    const auto [editDark, edit] = markAt(1);
    EXPECT_GT(editDark, 0);
    EXPECT_NE(edit, browse);

    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    press(Qt::Key_Insert);
    const auto [insertDark, insert] = markAt(1);
    EXPECT_GT(insertDark, 0);
    EXPECT_NE(insert, browse);
    EXPECT_NE(insert, edit);
    EXPECT_EQ(markAt(2).first, 0);
}

struct WidthCase {
    const char* name;
    const char* field;
    const char* title;
    int storedWidth;
    int characters; // the display width the default comes from; 0: the stored width holds
};

// Names the case in gtest's messages.
void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.name;
}

const WidthCase widthCases[] = {
    {"IntegerTakesTenDigits", "Часы", "H", 0, 10},
    {"LongTitleWidensTheColumn", "Часы", "A title much wider than ten digits", 0, 0},
    {"StoredWidthHolds", "Часы", "H", 57, 0},
};

class GridWidths : public ControlsFixture, public ::testing::WithParamInterface<WidthCase> {};

// The default width: the field's display width in "0" digits of the grid's font plus 4, or the
// title's width plus 4 when that is wider.
TEST_P(GridWidths, DefaultColumnWidth)
{
    const WidthCase& c = GetParam();
    addDisciplines();
    openDisciplines();
    auto* grid = new TDBGrid(window.get());
    TColumn column;
    column.FieldName = QString::fromUtf8(c.field);
    column.Title.Caption = QString::fromUtf8(c.title);
    column.Width = c.storedWidth;
    grid->setColumns({column});
    grid->setDataSource(&disciplinesSource);

    const QFontMetrics metrics(grid->font());
    int expected = c.storedWidth;
    if (c.characters > 0)
        expected = c.characters * metrics.horizontalAdvance(QLatin1Char('0')) + 4;
    else if (c.storedWidth == 0)
        expected = metrics.horizontalAdvance(QString::fromUtf8(c.title)) + 4;
    EXPECT_EQ(grid->columnWidth(0), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridWidths, ::testing::ValuesIn(widthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
                             return std::string(info.param.name);
                         });

// A width the user dragged stays when the dataset is queried again.
TEST_F(GridEditing, ResizedColumnKeepsItsWidthAcrossReopening)
{
    grid->horizontalHeader()->resizeSection(1, 133);
    disciplines.close();
    openDisciplines();
    EXPECT_EQ(grid->columnWidth(1), 133);
    EXPECT_EQ(grid->columns()[1].Width, 133);
}

// Tab follows the columns in the order the user moved them to.
TEST_F(GridEditing, TabFollowsMovedColumns)
{
    grid->horizontalHeader()->moveSection(1, 0);
    press(Qt::Key_Home);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
}

} // namespace
