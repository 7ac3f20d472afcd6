// Ctrl+F reaches the teacher search box from wherever the focus is in the main window, with its
// text selected to type over; a teacher edit in hand is kept on the way, and nothing is searched.

#include "WindowsFixture.h"

#include <QApplication>

namespace {

// Runs one test body from several starting places: the parameter decides which widget takes the
// focus, the key press goes to whatever holds it, and the same checks follow. TeacherEditor alone
// also opens a cell editor and types, so its expected name differs.
enum class From { LoadGrid, TeacherGrid, TeacherEditor, SearchButton };

struct FindCase {
    const char* what;
    From from;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FindCase; failures then print the place's name instead of raw bytes.
void PrintTo(const FindCase& param, std::ostream* out)
{
    *out << param.what;
}

class SearchKeys : public WindowsFixture, public ::testing::WithParamInterface<FindCase> {};

TEST_P(SearchKeys, CtrlFPutsTheFocusIntoTheSearchBox)
{
    const qint64 teacher = addTeacher(QStringLiteral("Иванов"));
    addTeacher(QStringLiteral("Петров"));
    addLoad(teacher, addDiscipline(QStringLiteral("Алгебра"), 72));
    start();
    // Qt reports a focus widget only while a window of the program is active, and the key presses
    // below rely on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    Form1->Edit1->setText(QStringLiteral("ов"));

    switch (GetParam().from) {
    case From::LoadGrid:
        Form1->DBGrid1->setFocus();
        break;
    case From::TeacherGrid:
    case From::TeacherEditor:
        Form1->DBGrid2->setFocus();
        break;
    case From::SearchButton:
        Form1->Button1->setFocus();
        break;
    }
    if (GetParam().from == From::TeacherEditor) {
        QTest::keyClick(Form1->DBGrid2, Qt::Key_F2);
        ASSERT_NE(Form1->DBGrid2->cellEditor(), nullptr);
        // End clears any selection, so the letter is appended and not typed over the name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(),
                         QStringLiteral("a")); // QTest types Latin only
    }
    // In the TeacherEditor case this key reaches the open editor, not the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);

    EXPECT_EQ(QApplication::focusWidget(), Form1->Edit1);
    EXPECT_EQ(Form1->Edit1->selectedText(), QStringLiteral("ов"));
    EXPECT_EQ(
        teacherNames(),
        QStringList({GetParam().from == From::TeacherEditor ? "Ивановa" : "Иванов", "Петров"}))
        << "the list is not searched, and a typed name stays";
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The returned names become test name suffixes, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Places, SearchKeys,
                         ::testing::Values(FindCase{"LoadGrid", From::LoadGrid},
                                           FindCase{"TeacherGrid", From::TeacherGrid},
                                           FindCase{"TeacherEditor", From::TeacherEditor},
                                           FindCase{"SearchButton", From::SearchButton}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
