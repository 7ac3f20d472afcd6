// The grid's keys over the discipline list: keys in; the dataset's state and row, the current
// cell, the indicator mark and the stored rows out.

#include "ControlsFixture.h"
#include "TDataSet.h"

#include <QHeaderView>
#include <ostream>

namespace {

// Replays scripts of key presses on a grid over a three-row discipline list, then checks the
// dataset, the grid and the stored table. Each script is a row of the case table, with the state
// expected after its last press. A Press holds either a key with modifiers or text to type, and
// the test's loop chooses by whether the text is null. Rows and columns count from 0. Two more
// tests stand outside the table: one pages through 40 rows, the other keeps one grid while its
// dataset is closed, opened and closed again.
struct Press {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* text = nullptr; // typed characters instead of a key
};

// Leaves the text null, which is what makes the test's loop press k instead of typing.
Press key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {k, modifiers, nullptr};
}

// The key of 0 is never pressed, because the loop looks at the text first. The text is read as
// Latin-1.
Press typed(const char* text)
{
    return {0, Qt::NoModifier, text};
}

const Press Down = key(Qt::Key_Down);
const Press Up = key(Qt::Key_Up);
const Press Right = key(Qt::Key_Right);
const Press Tab = key(Qt::Key_Tab);
const Press Esc = key(Qt::Key_Escape);
const Press Enter = key(Qt::Key_Return);
const Press Insert = key(Qt::Key_Insert);
const Press CtrlEnd = key(Qt::Key_End, Qt::ControlModifier);
const Press CtrlHome = key(Qt::Key_Home, Qt::ControlModifier);
const Press CtrlDelete = key(Qt::Key_Delete, Qt::ControlModifier);

// One entry per stored row, name and hours joined by a bar; a row without hours ends in the bar,
// as "Drawing|" does. Cases that leave a row in edit or insert state also expect this list when
// nothing has been posted.
const std::vector<std::string> Unchanged = {"Algebra|72", "Biology|36", "Chemistry|90"};

struct KeyCase {
    const char* name;
    std::vector<Press> keys;
    TDataSetState state;
    // Checked against both the dataset's row and the grid's current index, so the two may not
    // drift apart.
    int row;
    int column;
    // Counts a new row that is not posted yet: Insert on the three-row list gives 4 here while the
    // table still holds 3.
    int rows; // rows the grid shows
    std::string currentCell; // the current cell's text as drawn
    std::vector<std::string> file; // the table afterwards
    TDBGrid::RowMark mark = TDBGrid::RowMark::current;
    // One beep for each refused character: "1x2" beeps once for the x and leaves 12 in the cell.
    int beeps = 0;
    // Left empty, the case expects no message box at all, not even an error.
    std::vector<bool> answers = {}; // confirmation boxes expected, with their answers
};

// Names the case in gtest's messages.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

using S = TDataSetState;
using M = TDBGrid::RowMark;

// clang-format off
const KeyCase keyCases[] = {
    {"TypingThenDownPostsTheRow", {Right, typed("99"), Down}, S::dsBrowse, 1, 1, 3, "36",
     {"Algebra|99", "Biology|36", "Chemistry|90"}},
    {"EnterWritesTheCellButDoesNotPost", {Right, typed("50"), Enter}, S::dsEdit, 0, 1, 3, "50", Unchanged, M::editing},
    {"EscRevertsChangedTextOnly", {Right, typed("5"), Esc}, S::dsEdit, 0, 1, 3, "72", Unchanged, M::editing},
    {"EscTwiceCancelsTheEdit", {Right, typed("5"), Esc, Esc}, S::dsBrowse, 0, 1, 3, "72", Unchanged},
    {"EscCancelsTextAlreadyWritten", {Right, typed("5"), Enter, Esc}, S::dsBrowse, 0, 1, 3, "72", Unchanged},
    {"InsertKeyStartsANewRowAtTheCurrentRow", {Down, Insert}, S::dsInsert, 1, 0, 4, "", Unchanged, M::inserting},
    {"UpFromAnUntouchedNewRowDropsIt", {Down, Insert, Up}, S::dsBrowse, 0, 0, 3, "Algebra", Unchanged},
    {"DownFromAnUntouchedNewRowDropsIt", {Down, Insert, Down}, S::dsBrowse, 1, 0, 3, "Biology", Unchanged},
    {"DownFromTheLastRowAppends", {CtrlEnd, Down}, S::dsInsert, 3, 0, 4, "", Unchanged, M::inserting},
    {"DownStaysOnAnUntouchedAppendedRow", {CtrlEnd, Down, Down}, S::dsInsert, 3, 0, 4, "", Unchanged, M::inserting},
    {"UpFromAnUntouchedAppendedRowDropsIt", {CtrlEnd, Down, Up}, S::dsBrowse, 2, 0, 3, "Chemistry", Unchanged},
    {"DownPostsATypedNewRowAndAppendsAgain", {CtrlEnd, Down, typed("Drawing"), Down}, S::dsInsert, 4, 0, 5, "",
     {"Algebra|72", "Biology|36", "Chemistry|90", "Drawing|"}, M::inserting},
    {"TabMovesToTheNextColumn", {Tab}, S::dsBrowse, 0, 1, 3, "72", Unchanged},
    {"TabWrapsToTheNextRow", {Right, Tab}, S::dsBrowse, 1, 0, 3, "Biology", Unchanged},
    {"ShiftTabWrapsToThePriorRow", {Down, key(Qt::Key_Tab, Qt::ShiftModifier)}, S::dsBrowse, 0, 1, 3, "72", Unchanged},
    {"TabPastTheLastRowAppends", {CtrlEnd, Right, Tab}, S::dsInsert, 3, 0, 4, "", Unchanged, M::inserting},
    {"TabOffAChangedRowPostsIt", {Right, typed("10"), Tab}, S::dsBrowse, 1, 0, 3, "Biology",
     {"Algebra|10", "Biology|36", "Chemistry|90"}},
    {"LetterInAnIntegerColumnBeeps", {Right, typed("x")}, S::dsBrowse, 0, 1, 3, "72", Unchanged, M::current, 1},
    {"LetterAmongDigitsIsRefused", {Down, Right, typed("1x2"), Up}, S::dsBrowse, 0, 1, 3, "72",
     {"Algebra|72", "Biology|12", "Chemistry|90"}, M::current, 1},
    {"SignsAreTypedIntoIntegers", {Right, typed("-5"), Down}, S::dsBrowse, 1, 1, 3, "36",
     {"Algebra|-5", "Biology|36", "Chemistry|90"}},
    {"CtrlDeleteAnsweredOkDeletes", {Down, CtrlDelete}, S::dsBrowse, 1, 0, 2, "Chemistry",
     {"Algebra|72", "Chemistry|90"}, M::current, 0, {true}},
    {"CtrlDeleteAnsweredCancelKeeps", {Down, CtrlDelete}, S::dsBrowse, 1, 0, 3, "Biology", Unchanged, M::current, 0,
     {false}},
    {"CtrlDeleteOnANewRowOnlyDropsIt", {Down, Insert, CtrlDelete}, S::dsBrowse, 1, 0, 3, "Biology", Unchanged,
     M::current, 0, {true}},
    {"CtrlEndGoesToTheLastRow", {CtrlEnd}, S::dsBrowse, 2, 0, 3, "Chemistry", Unchanged},
    {"CtrlHomeGoesToTheFirstRow", {CtrlEnd, CtrlHome}, S::dsBrowse, 0, 0, 3, "Algebra", Unchanged},
    {"EndAndHomeGoToTheLastAndFirstColumn", {key(Qt::Key_End), key(Qt::Key_Home)}, S::dsBrowse, 0, 0, 3, "Algebra",
     Unchanged},
};
// clang-format on

class GridKeys : public ControlsFixture, public ::testing::WithParamInterface<KeyCase> {};

// TabOffAChangedRowPostsIt shows the path: Right goes to column 1, "10" replaces 72 in the editor,
// and Tab from the last column wraps to row 1, column 0. Leaving the changed row posts it, so the
// table holds "Algebra|10" and the dataset is back in browse state.
TEST_P(GridKeys, KeysMoveAndEditTheDataset)
{
    const KeyCase& c = GetParam();
    addDisciplines();
    openDisciplines();
    TDBGrid* grid = makeDisciplineGrid();
    showAndFocus(grid);
    // The answers are queued before the keys, since a confirmation box needs its answer while the
    // key press is still being handled.
    for (bool answer : c.answers)
        dialogs.answerNext(answer);

    for (const Press& p : c.keys) {
        if (p.text)
            type(QString::fromLatin1(p.text));
        else
            press(p.key, p.modifiers);
    }

    EXPECT_EQ(disciplines.state(), c.state);
    EXPECT_EQ(disciplines.currentRow(), c.row);
    EXPECT_EQ(grid->currentIndex().row(), c.row) << "the grid's current row follows the dataset";
    EXPECT_EQ(grid->currentIndex().column(), c.column);
    EXPECT_EQ(grid->model()->rowCount(), c.rows);
    // The drawn text can differ from the stored one: after "50" and Enter the cell shows 50, while
    // the table keeps 72 until the row is posted.
    EXPECT_EQ(cell(grid, c.row, c.column), c.currentCell);
    EXPECT_EQ(grid->rowMark(c.row), c.mark);
    EXPECT_EQ(disciplineFile(), c.file);
    EXPECT_EQ(dialogs.beeps, c.beeps);
    // Stops here on a wrong count. The loop below then requires each box to be the delete
    // confirmation, so an error box cannot pass for one.
    ASSERT_EQ(dialogs.boxes.size(), c.answers.size());
    for (const RecordingDialogs::Box& box : dialogs.boxes) {
        EXPECT_EQ(box.kind, RecordingDialogs::Kind::Confirm);
        EXPECT_EQ(box.caption, QStringLiteral("Confirm"));
        EXPECT_EQ(box.text, QStringLiteral("Delete record?"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridKeys, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             // The case name becomes part of the test's name, so it must be unique
                             // in the table and made of ASCII letters and digits.
                             return std::string(info.param.name);
                         });

// Page Down and Page Up move by the rows the grid has room for, and stop at the ends.
TEST_F(ControlsFixture, PageKeysMoveByTheVisibleRows)
{
    // Zero-padded names, D00 to D39, sort the same way as text and as numbers, so row i holds the
    // discipline numbered i in name order.
    for (int i = 0; i < 40; ++i)
        addDiscipline(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), i);
    openDisciplines();
    TDBGrid* grid = makeDisciplineGrid();
    showAndFocus(grid);
    const int page = grid->visibleRowCount();
    ASSERT_GT(page, 1);
    // Keeps the second Page Down short of the end: the last row is 39, so 2 * page must be at most
    // 39 or the move would be cut off and the check below would fail.
    ASSERT_LT(2 * page, 40);

    press(Qt::Key_PageDown);
    EXPECT_EQ(disciplines.currentRow(), page);
    press(Qt::Key_PageDown);
    EXPECT_EQ(disciplines.currentRow(), 2 * page);
    press(Qt::Key_PageUp);
    EXPECT_EQ(disciplines.currentRow(), page);
    // Starts the last Page Down from row 39 itself. Down from there would append a row; Page Down
    // must stay and leave the dataset in browse state.
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_PageDown);
    EXPECT_EQ(disciplines.currentRow(), 39);
    EXPECT_EQ(disciplines.state(), TDataSetState::dsBrowse)
        << "Page Down at the end appends nothing";
    EXPECT_EQ(grid->currentIndex().row(), 39);
}

// A closed dataset: no rows, and keys that would edit or move do nothing.
TEST_F(ControlsFixture, ClosedDatasetShowsNoRowsAndIgnoresKeys)
{
    addDisciplines();
    TDBGrid* grid = makeDisciplineGrid();
    showAndFocus(grid);
    // One key each for moving, inserting, typing into a cell and opening the editor.
    for (int k : {Qt::Key_Down, Qt::Key_Insert, Qt::Key_A, Qt::Key_F2})
        press(k);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_FALSE(disciplines.active());
    EXPECT_EQ(grid->cellEditor(), nullptr);
    EXPECT_TRUE(dialogs.boxes.empty());

    // The same grid is kept through opening and closing, so the row counts below show that it
    // follows the dataset and does not just read it once when made.
    openDisciplines();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(cell(grid, 2, 0), "Chemistry");
    disciplines.close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

} // namespace
