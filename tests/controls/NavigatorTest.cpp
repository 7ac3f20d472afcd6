// The navigator: which buttons are enabled in which state, what each does, the confirmation of
// Delete, OnClick after the action and not after a failed one, and the focus left alone.

#include "ControlsFixture.h"
#include "TDataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <ostream>

namespace {

// Drives a navigator over the discipline list and checks its buttons' enabling, layout, actions
// and OnClick calls. The enabling cases put the dataset into a state and compare a string with one
// letter per button, built in the order of this array; the layout test uses the same order for
// positions. The tests on the Navigator fixture click a button with a grid bound to the same
// dataset and look at what the fixture's OnClick handler recorded. An empty record there means the
// action failed before OnClick was reached. The last test binds and unbinds a data source while
// the dataset is open.
constexpr TNavigateBtn Order[] = {
    TNavigateBtn::nbFirst,  TNavigateBtn::nbPrior,  TNavigateBtn::nbNext, TNavigateBtn::nbLast,
    TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbPost};

// The enabled buttons as letters in button order, "-" for a disabled one: "FPNLIDS".
std::string enabled(const TDBNavigator* navigator)
{
    std::string letters;
    // Must stay in step with Order, letter for button. The loop runs over Order's length, so the
    // terminating null is not reached.
    const char all[] = "FPNLIDS";
    for (size_t i = 0; i < std::size(Order); ++i)
        letters += navigator->button(Order[i])->isEnabled() ? all[i] : '-';
    return letters;
}

void click(TDBNavigator* navigator, TNavigateBtn button)
{
    // Sends a real press and release, not a direct call of the button's slot, so a disabled button
    // does nothing and the focus policy takes effect as it would for a user.
    QTest::mouseClick(navigator->button(button), Qt::LeftButton);
}

struct EnablingCase {
    const char* name;
    bool rows; // the table has the three disciplines
    bool open; // the dataset is open
    // May be null, and the test then leaves the dataset as it was opened, on its first row.
    std::function<void(TDataSet&)> arrange; // what is done to the open dataset first
    std::string expected;
};

// Names the case in gtest's messages.
void PrintTo(const EnablingCase& c, std::ostream* os)
{
    *os << c.name;
}

// An edit adds only the S: the middle row gives "FPNLID-" in browse state and "FPNLIDS" in edit.
// An appended row has nothing after it, so Next and Last go off, and an empty list leaves only
// Insert.
const EnablingCase enablingCases[] = {
    {"ClosedDisablesAll", true, false, nullptr, "-------"},
    {"FirstRow", true, true, nullptr, "--NLID-"},
    {"MiddleRow", true, true, [](TDataSet& d) { d.next(); }, "FPNLID-"},
    {"LastRow", true, true, [](TDataSet& d) { d.last(); }, "FP--ID-"},
    {"RowInEdit", true, true,
     [](TDataSet& d) {
         d.next();
         d.edit();
     },
     "FPNLIDS"},
    {"NewRowAtTheEnd", true, true, [](TDataSet& d) { d.append(); }, "FP--IDS"},
    {"EmptyList", false, true, nullptr, "----I--"},
};

class NavigatorEnabling : public ControlsFixture,
                          public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(NavigatorEnabling, ButtonsFollowTheDataset)
{
    const EnablingCase& c = GetParam();
    if (c.rows)
        addDisciplines();
    // Made before the dataset opens, so the buttons have to react to the opening and to each later
    // change.
    TDBNavigator* navigator = makeNavigator(disciplinesSource);
    if (c.open)
        openDisciplines();
    // Calling an empty std::function throws, hence the check.
    if (c.arrange)
        c.arrange(disciplines);
    EXPECT_EQ(enabled(navigator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorEnabling, ::testing::ValuesIn(enablingCases),
                         [](const ::testing::TestParamInfo<EnablingCase>& info) {
                             return std::string(info.param.name);
                         });

// Seven buttons of 31 pixels in the order First, Prior, Next, Last, Insert, Delete, Post.
TEST_F(ControlsFixture, NavigatorLaysOutSevenButtonsInOrder)
{
    TDBNavigator* navigator = makeNavigator(disciplinesSource);
    // isVisible() is false for a child of a window that has not been shown.
    window->show();
    for (size_t i = 0; i < std::size(Order); ++i) {
        const QToolButton* button = navigator->button(Order[i]);
        // The third button, for example, has i = 2 and starts at x = 62.
        EXPECT_EQ(button->geometry(), QRect(static_cast<int>(i) * 31, 0, 31, 25)) << i;
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    navigator->setVisibleButtons({TNavigateBtn::nbFirst, TNavigateBtn::nbLast});
    EXPECT_FALSE(navigator->button(TNavigateBtn::nbPrior)->isVisible());
    // The buttons left close the gap: Last moves from x = 93 to stand right after First.
    EXPECT_EQ(navigator->button(TNavigateBtn::nbLast)->x(),
              navigator->button(TNavigateBtn::nbFirst)->width());
}

class Navigator : public ControlsFixture {
protected:
    // Leaves the dataset open on its first row, the focus in the grid and the record of clicks
    // empty.
    void SetUp() override
    {
        addDisciplines();
        openDisciplines();
        navigator = makeNavigator(disciplinesSource);
        grid = makeDisciplineGrid();
        showAndFocus(grid);
        navigator->OnClick = [this](TDBNavigator* sender, TNavigateBtn button) {
            EXPECT_EQ(sender, navigator);
            // Row and state are copied while OnClick runs; read after the click, they could not
            // tell whether the action came first.
            clicks.push_back({button, disciplines.currentRow(), disciplines.state()});
        };
    }
    struct Click {
        TNavigateBtn button;
        int rowThen;
        TDataSetState stateThen;
    };
    TDBNavigator* navigator = nullptr;
    TDBGrid* grid = nullptr;
    std::vector<Click> clicks;
};

struct ButtonCase {
    const char* name;
    TNavigateBtn button;
    // Chosen so that the button is enabled there: Next is off on the last row, Prior and First on
    // the first.
    int startRow;
    int row;
    TDataSetState state;
    int rows;
};

// Names the case in gtest's messages.
void PrintTo(const ButtonCase& c, std::ostream* os)
{
    *os << c.name;
}

const ButtonCase buttonCases[] = {
    {"NextMovesDown", TNavigateBtn::nbNext, 0, 1, TDataSetState::dsBrowse, 3},
    {"PriorMovesUp", TNavigateBtn::nbPrior, 2, 1, TDataSetState::dsBrowse, 3},
    {"LastGoesToTheEnd", TNavigateBtn::nbLast, 0, 2, TDataSetState::dsBrowse, 3},
    {"FirstGoesToTheStart", TNavigateBtn::nbFirst, 2, 0, TDataSetState::dsBrowse, 3},
    {"InsertStartsARowAtTheCurrentRow", TNavigateBtn::nbInsert, 1, 1, TDataSetState::dsInsert, 4},
};

class NavigatorButtons : public Navigator, public ::testing::WithParamInterface<ButtonCase> {};

// Each button acts on the dataset and the grid follows; OnClick comes after the action.
TEST_P(NavigatorButtons, ActionThenOnClick)
{
    const ButtonCase& c = GetParam();
    // Moves the dataset directly, not through the navigator, so it adds nothing to clicks.
    disciplines.moveTo(c.startRow);
    click(navigator, c.button);

    EXPECT_EQ(disciplines.currentRow(), c.row);
    EXPECT_EQ(disciplines.state(), c.state);
    EXPECT_EQ(grid->model()->rowCount(), c.rows);
    EXPECT_EQ(grid->currentIndex().row(), c.row);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].button, c.button);
    // For NextMovesDown the record must say 1; a 0 would mean that OnClick ran before the move.
    // Insert stays on row 1, so there the state tells.
    EXPECT_EQ(clicks[0].rowThen, c.row);
    EXPECT_EQ(clicks[0].stateThen, c.state);
    EXPECT_EQ(QApplication::focusWidget(), grid) << "a navigator button takes no focus";
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorButtons, ::testing::ValuesIn(buttonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             return std::string(info.param.name);
                         });

// Post writes the text still open in the grid's editor, and the focus stays in the editor.
TEST_F(Navigator, PostTakesTheGridEditorText)
{
    press(Qt::Key_Right);
    type(QStringLiteral("40"));
    // Kept from before the click, to check that this very editor still has the focus after the
    // post.
    QWidget* editor = grid->cellEditor();
    ASSERT_NE(editor, nullptr);
    click(navigator, TNavigateBtn::nbPost);

    EXPECT_EQ(disciplineFile()[0], "Algebra|40");
    EXPECT_EQ(disciplines.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(clicks.size(), 1u);
}

// A failed action shows its error and raises no OnClick: text the field refuses, and a delete
// that the database refuses since load rows still name the discipline.
TEST_F(Navigator, NoOnClickWhenThePostFails)
{
    press(Qt::Key_Right);
    // A lone minus is accepted while typing, since it may begin a number, but it is not an
    // integer, so the error comes only when Post takes the text.
    type(QStringLiteral("-"));
    click(navigator, TNavigateBtn::nbPost);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(disciplines.state(), TDataSetState::dsEdit);
}

TEST_F(Navigator, NoOnClickWhenTheDeleteFails)
{
    const QVariant algebra =
        db.scalar(QStringLiteral("SELECT Код FROM Дисциплина WHERE Дисциплина = 'Algebra'"));
    // A row in the load table now refers to Algebra, the row the fixture leaves current, so the
    // database refuses to delete it.
    db.exec(QStringLiteral("INSERT INTO Тарвело(Дисциплина) VALUES(?)"), {algebra});
    click(navigator, TNavigateBtn::nbDelete);

    // No answer was queued, so the test relies on the confirmation being accepted by default; the
    // error box can follow only then.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].kind, RecordingDialogs::Kind::Confirm);
    EXPECT_EQ(dialogs.boxes[1].kind, RecordingDialogs::Kind::Error);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(disciplineFile().size(), 3u);
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

struct DeleteCase {
    const char* name;
    bool confirmDelete;
    // Has no effect when confirmDelete is false, since no box is shown to take it.
    bool answer;
    std::vector<std::string> file;
    size_t boxes;
};

// Names the case in gtest's messages.
void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

const DeleteCase deleteCases[] = {
    {"AnsweredOkDeletes", true, true, {"Algebra|72", "Chemistry|90"}, 1},
    {"AnsweredCancelKeeps", true, false, {"Algebra|72", "Biology|36", "Chemistry|90"}, 1},
    {"WithoutConfirmDeleteAsksNothing", false, true, {"Algebra|72", "Chemistry|90"}, 0},
};

class NavigatorDelete : public Navigator, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(NavigatorDelete, DeleteAsksFirst)
{
    const DeleteCase& c = GetParam();
    navigator->ConfirmDelete = c.confirmDelete;
    dialogs.answerNext(c.answer);
    // Biology is the row at stake: it is missing from the expected table when the delete goes
    // through.
    disciplines.moveTo(1);
    click(navigator, TNavigateBtn::nbDelete);

    EXPECT_EQ(disciplineFile(), c.file);
    EXPECT_EQ(grid->model()->rowCount(), static_cast<int>(c.file.size()));
    ASSERT_EQ(dialogs.boxes.size(), c.boxes);
    // Without a box there is no first element to read.
    if (c.boxes) {
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Confirm"));
        EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Delete record?"));
    }
    EXPECT_EQ(clicks.size(), 1u) << "a cancelled delete is no failure: OnClick follows";
}

INSTANTIATE_TEST_SUITE_P(Cases, NavigatorDelete, ::testing::ValuesIn(deleteCases),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) {
                             return std::string(info.param.name);
                         });

// A navigator bound late follows the dataset from then on.
TEST_F(ControlsFixture, NavigatorBoundLateFollows)
{
    addDisciplines();
    openDisciplines();
    TDataSource late;
    TDBNavigator* navigator = makeNavigator(late);
    EXPECT_EQ(enabled(navigator), "-------");
    // The dataset is already open, so the navigator has to take up its present state at once, here
    // the first of three rows, without waiting for the next change.
    late.setDataSet(&disciplines);
    EXPECT_EQ(enabled(navigator), "--NLID-");
    // Unbinds before late, a local of this test, goes out of scope; the open dataset must no
    // longer enable any button.
    navigator->setDataSource(nullptr);
    EXPECT_EQ(enabled(navigator), "-------");
}

} // namespace
