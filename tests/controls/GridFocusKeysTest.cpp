// Ctrl+Tab and Ctrl+Shift+Tab take the focus out of a grid to the next or previous control,
// since Tab itself moves between the grid's columns; the editor's text goes into the row on the
// way out, as for any focus leaving the grid.

#include "ControlsFixture.h"

#include <QApplication>

namespace {

enum class Focus { Before, Grid, After };

struct FocusCase {
    const char* what;
    bool tabs; // the grid's Tab moves between its columns
    bool open; // the dataset is open
    bool editHours; // an edit of the hours is typed first, editor still open
    int key;
    Qt::KeyboardModifiers modifiers;
    Focus focus; // where the focus is afterwards
    int column; // the grid's current column afterwards
};

void PrintTo(const FocusCase& param, std::ostream* out)
{
    *out << param.what;
}

const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// clang-format off
const FocusCase focusCases[] = {
    {"CtrlTabToTheNextControl",              true,  true,  false, Qt::Key_Tab,     Ctrl,                Focus::After,  0},
    {"CtrlShiftTabToThePreviousControl",     true,  true,  false, Qt::Key_Tab,     CtrlShift,           Focus::Before, 0},
    // X11 reports Shift+Tab as Backtab.
    {"CtrlBacktabToThePreviousControl",      true,  true,  false, Qt::Key_Backtab, CtrlShift,           Focus::Before, 0},
    {"TabStillMovesToTheNextColumn",         true,  true,  false, Qt::Key_Tab,     Qt::NoModifier,      Focus::Grid,   1},
    {"CtrlTabFromTheEditorKeepsTheEdit",     true,  true,  true,  Qt::Key_Tab,     Ctrl,                Focus::After,  1},
    {"CtrlShiftTabFromTheEditorKeepsTheEdit",true,  true,  true,  Qt::Key_Backtab, CtrlShift,           Focus::Before, 1},
    {"CtrlTabWithoutGridTabs",               false, true,  false, Qt::Key_Tab,     Ctrl,                Focus::After,  0},
    {"CtrlTabOverAClosedDataset",            true,  false, false, Qt::Key_Tab,     Ctrl,                Focus::After,  -1},
};
// clang-format on

class GridFocusKeys : public ControlsFixture, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(GridFocusKeys, CtrlTabLeavesTheGridTabMovesInIt)
{
    const FocusCase& c = GetParam();
    addDisciplines();
    if (c.open)
        openDisciplines();
    TDBGridOptions options = TDBGrid::DefaultOptions;
    if (!c.tabs)
        options.exclude(TDBGridOption::dgTabs);
    TDBGrid* grid = makeDisciplineGrid(options);
    // The window's controls in focus order: elsewhere, the grid, after.
    auto* after = new QLineEdit(window.get());
    after->setGeometry(340, 260, 70, 21);
    showAndFocus(grid);

    QString typedHours;
    if (c.editHours) {
        press(Qt::Key_Tab);
        press(Qt::Key_F2);
        type(QStringLiteral("1"));
        auto* editor = qobject_cast<QLineEdit*>(grid->cellEditor());
        ASSERT_NE(editor, nullptr);
        typedHours = editor->text();
    }
    press(c.key, c.modifiers);

    const QWidget* const places[] = {elsewhere, grid, after};
    const QWidget* expected = places[static_cast<int>(c.focus)];
    EXPECT_EQ(QApplication::focusWidget(), expected)
        << "focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "nothing");
    EXPECT_EQ(grid->currentIndex().column(), c.column);
    if (c.editHours) {
        EXPECT_EQ(disciplines.state(), TDataSetState::dsEdit);
        EXPECT_EQ(disciplines.fieldByName(QStringLiteral("Часы"))->asString(), typedHours);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, GridFocusKeys, ::testing::ValuesIn(focusCases),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
