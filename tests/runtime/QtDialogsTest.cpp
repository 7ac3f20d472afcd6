// The real message boxes, answered while they are up, and the seam that closes them by itself.

#include "Dialogs.h"
#include "TForm.h"
#include "WhenBoxIsUp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads nothing and stays empty; it serves as a real window that a box may or may not take as its
// owner.
class PlainForm : public TForm {
public:
    void readStoredForm() override {}
};

// Sorted, because the order of buttons in a box follows the platform's layout. Expected lists must
// therefore be written in sorted order too, not in the order shown.
QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

// The answer is given the open box and has to close it, since the call that showed it waits for
// that; result is what that call must then return.
struct ConfirmCase {
    const char* what;
    std::function<void(QMessageBox&)> answer;
    bool result;
};

void PrintTo(const ConfirmCase& param, std::ostream* out)
{
    *out << param.what;
}

class ConfirmBoxTest : public ::testing::TestWithParam<ConfirmCase> {};

// The callback is registered before confirm is called, because confirm does not return until the
// box is answered. It checks the box first and answers last.
TEST_P(ConfirmBoxTest, OkIsTheDefaultAndOnlyCancelSaysNo)
{
    QtDialogs dialogs;
    // Shows that the callback ran to its end; without it, a box that never came up would leave the
    // checks inside unmade and unnoticed.
    bool checked = false;
    whenBoxIsUp([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm"));
        EXPECT_EQ(box.text(), QStringLiteral("Delete record?"));
        EXPECT_EQ(buttonTexts(box), QStringList({"Cancel", "OK"}));
        // A failed ASSERT leaves only the callback, not the test. It guards the dereference on the
        // next line, and checked then stays false.
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("OK"));
        checked = true;
        GetParam().answer(box);
    });
    EXPECT_EQ(dialogs.confirm(QStringLiteral("Confirm"), QStringLiteral("Delete record?")),
              GetParam().result);
    EXPECT_TRUE(checked);
}

namespace {

// Compares the whole text exactly and gives null when no button has it. The answers below click
// the result directly, so their texts must be the ones the box shows.
QAbstractButton* buttonNamed(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The keys are sent to the box itself, not to a button, so Enter tests the default button and
// Escape the cancelling one.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmBoxTest,
    ::testing::Values(
        ConfirmCase{"OkClicked", [](QMessageBox& box) { buttonNamed(box, "OK")->click(); }, true},
        ConfirmCase{"CancelClicked", [](QMessageBox& box) { buttonNamed(box, "Cancel")->click(); },
                    false},
        ConfirmCase{"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
        ConfirmCase{"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
                    false}),
    [](const auto& info) { return std::string(info.param.what); });

// The form is made the active window first, as that is where the box is expected to find its
// owner.
TEST(ErrorBox, StopIconOneOkButtonOwnedByTheActiveWindow)
{
    PlainForm form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Without an active window the parent check below would say nothing about ownership, so the
    // test stops here.
    ASSERT_EQ(QApplication::activeWindow(), &form);

    QtDialogs dialogs;
    bool checked = false;
    whenBoxIsUp([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Tarvelo"));
        EXPECT_EQ(box.text(), QStringLiteral("Key violation."));
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(buttonTexts(box), QStringList({"OK"}));
        EXPECT_EQ(box.parentWidget(), &form);
        checked = true;
        // The only button is also the default one, so this click closes the box and lets error
        // return.
        box.defaultButton()->click();
    });
    dialogs.error(QStringLiteral("Tarvelo"), QStringLiteral("Key violation."));
    EXPECT_TRUE(checked);
}

TEST(FatalBox, StopIconNoOwnerModalToTheWholeProgram)
{
    PlainForm form;
    form.show();
    // A window is active here as well, so the missing parent below shows that the fatal box passes
    // it over rather than that there was none to take.
    QApplication::setActiveWindow(&form);

    QtDialogs dialogs;
    bool checked = false;
    whenBoxIsUp([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Application Error"));
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(buttonTexts(box), QStringList({"OK"}));
        EXPECT_EQ(box.parentWidget(), nullptr);
        // With no parent the box still has to block every window of the program, which application
        // modality does.
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        checked = true;
        box.defaultButton()->click();
    });
    dialogs.fatal(QStringLiteral("Application Error"),
                  QStringLiteral("Exception E in module m at 00000000.\n\n"));
    EXPECT_TRUE(checked);
}

// No callback answers these boxes; the test gets past confirm and fatal only because the
// environment variable makes them close by themselves.
TEST(AutoCloseSeam, BoxesAreLoggedAndAnsweredByTheirDefaultButton)
{
    // Set before the boxes are shown and removed once they are done, so that boxes in later tests
    // wait for their answers again.
    qputenv("TARVELO_TEST_AUTOCLOSE_MS", "20");
    QtDialogs dialogs;
    ::testing::internal::CaptureStderr();
    const bool answer =
        dialogs.confirm(QStringLiteral("Confirm"), QStringLiteral("Delete record?"));
    dialogs.fatal(QStringLiteral("Application Error"), QStringLiteral("line one.\nline two.\n"));
    // One box must give one line for this split to work. Line breaks inside a text are therefore
    // expected as a backslash and an n, as in "line one.\nline two.\n".
    const QStringList logged =
        QString::fromStdString(::testing::internal::GetCapturedStderr()).split(QLatin1Char('\n'));
    qunsetenv("TARVELO_TEST_AUTOCLOSE_MS");

    // The default button of the confirm box is OK, so closing by itself counts as yes.
    EXPECT_TRUE(answer);
    // Qt may write warnings of its own between the lines.
    EXPECT_EQ(logged.filter(QRegularExpression(QStringLiteral("^box\t"))),
              QStringList({"box\tConfirm\tDelete record?",
                           "box\tApplication Error\tline one.\\nline two.\\n"}));
}

// Like the confirm cases, with result true for the first button and false for anything else that
// ends the box.
struct AskCase {
    const char* what;
    std::function<void(QMessageBox&)> answer;
    bool result;
};

void PrintTo(const AskCase& param, std::ostream* out)
{
    *out << param.what;
}

class AskBoxTest : public ::testing::TestWithParam<AskCase> {};

// The first-start question: its own two buttons, the first the default, the second also Esc.
TEST_P(AskBoxTest, TheFirstButtonIsTheDefaultAndOnlyTheSecondSaysNo)
{
    QtDialogs dialogs;
    bool checked = false;
    whenBoxIsUp([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Tarvelo"));
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        // In sorted order the second button comes first here; which one is the default is checked
        // separately below.
        EXPECT_EQ(buttonTexts(box), QStringList({"Выйти", "Создать"}));
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("Создать"));
        checked = true;
        GetParam().answer(box);
    });
    // The last two arguments are the button texts, the accepting one before the refusing one.
    EXPECT_EQ(dialogs.ask(QStringLiteral("Tarvelo"), QStringLiteral("Создать базу данных?"),
                          QStringLiteral("Создать"), QStringLiteral("Выйти")),
              GetParam().result);
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskBoxTest,
    ::testing::Values(
        AskCase{"YesClicked", [](QMessageBox& box) { buttonNamed(box, "Создать")->click(); }, true},
        AskCase{"NoClicked", [](QMessageBox& box) { buttonNamed(box, "Выйти")->click(); }, false},
        AskCase{"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
        AskCase{"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        // Closed by its title bar's close button: no answer given, so nothing is made.
        AskCase{"Closed", [](QMessageBox& box) { box.close(); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

// The result is the position of the chosen answer in the list given to choose, counted from 0.
struct ChooseCase {
    const char* what;
    std::function<void(QMessageBox&)> answer;
    int result;
};

void PrintTo(const ChooseCase& param, std::ostream* out)
{
    *out << param.what;
}

class ChooseBoxTest : public ::testing::TestWithParam<ChooseCase> {};

// A choice among three: the first answer is the default and what Esc or closing the box gives,
// so that no key or stray close picks one of the others.
TEST_P(ChooseBoxTest, TheFirstAnswerIsTheDefaultEscAndClose)
{
    QtDialogs dialogs;
    bool checked = false;
    whenBoxIsUp([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Tarvelo"));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        // The sorted order happens to equal the order passed to choose, so this check does not
        // prove the order of the answers; the clicked cases do, by their index.
        EXPECT_EQ(buttonTexts(box),
                  QStringList({"Вернуться", "Взять сохранённое", "Записать моё"}));
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("Вернуться"));
        checked = true;
        GetParam().answer(box);
    });
    EXPECT_EQ(dialogs.choose(QStringLiteral("Tarvelo"), QStringLiteral("Строку изменил другой"),
                             {QStringLiteral("Вернуться"), QStringLiteral("Взять сохранённое"),
                              QStringLiteral("Записать моё")}),
              GetParam().result);
    EXPECT_TRUE(checked);
}

// Clicking the third answer must give 2, while Enter, Escape and closing all give 0, the same as
// clicking the first.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChooseBoxTest,
    ::testing::Values(
        ChooseCase{"FirstClicked", [](QMessageBox& box) { buttonNamed(box, "Вернуться")->click(); },
                   0},
        ChooseCase{"SecondClicked",
                   [](QMessageBox& box) { buttonNamed(box, "Взять сохранённое")->click(); }, 1},
        ChooseCase{"ThirdClicked",
                   [](QMessageBox& box) { buttonNamed(box, "Записать моё")->click(); }, 2},
        ChooseCase{"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, 0},
        ChooseCase{"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 0},
        ChooseCase{"Closed", [](QMessageBox& box) { box.close(); }, 0}),
    [](const auto& info) { return std::string(info.param.what); });
