// Errors that no handler catches reach the error display from the event dispatch, and the loop
// goes on; closing the main form ends the loop.

#include "ProbeFixture.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// The search box of a window whose key handler refuses 'x' with the error it was given.
class RefusingEdit : public QLineEdit {
public:
    RefusingEdit(QWidget* parent, std::function<void()> raise)
        : QLineEdit(parent), m_raise(std::move(raise))
    {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_X)
            m_raise();
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_raise;
};

struct HandlerCase {
    const char* what;
    std::function<void()> raise;
    std::vector<QString> texts;
};

void PrintTo(const HandlerCase& param, std::ostream* out)
{
    *out << param.what;
}

} // namespace

class HandlerErrorTest : public ProbeFixture, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerErrorTest, KeyHandlerErrorIsShownAndTheWidgetGoesOn)
{
    app->CreateForm(ProbeMain, QStringLiteral("ProbeMain"));
    auto* edit = new RefusingEdit(ProbeMain, GetParam().raise);
    ProbeMain->show();
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(dialogs.texts(), GetParam().texts);
    for (const RecordingDialogs::Box& box : dialogs.boxes)
        EXPECT_EQ(box.caption, app->Title());

    // The handling of the failed key ended at the error; the next keys are handled as usual.
    QTest::keyClicks(edit, QStringLiteral("ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
}

TEST_P(HandlerErrorTest, ClickHandlerErrorIsShownEachTime)
{
    app->CreateForm(ProbeMain, QStringLiteral("ProbeMain"));
    auto* button = new QPushButton(QStringLiteral("Поиск"), ProbeMain);
    QObject::connect(button, &QPushButton::clicked, button, GetParam().raise);
    ProbeMain->show();

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    std::vector<QString> twice = GetParam().texts;
    twice.insert(twice.end(), GetParam().texts.begin(), GetParam().texts.end());
    EXPECT_EQ(dialogs.texts(), twice);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, HandlerErrorTest,
    ::testing::Values(
        HandlerCase{"DatabaseError",
                    [] { throw EDatabaseError(QStringLiteral("Field 'Год' must have a value")); },
                    {QStringLiteral("Field 'Год' must have a value.")}},
        HandlerCase{"Abort", [] { throw EAbort(); }, {}},
        HandlerCase{"StdException",
                    [] { throw std::invalid_argument("not an integer"); },
                    {QStringLiteral("not an integer.")}}),
    [](const auto& info) { return std::string(info.param.what); });

using RunTest = ProbeFixture;

TEST_F(RunTest, ErrorsInTheLoopAreShownAndClosingTheMainFormEndsIt)
{
    app->CreateForm(ProbeMain, QStringLiteral("ProbeMain"));
    app->CreateForm(ProbeModule, QStringLiteral("ProbeModule"));
    app->CreateForm(ProbeOwned, QStringLiteral("ProbeOwned"));
    auto* edit =
        new RefusingEdit(ProbeMain, [] { throw EDatabaseError(QStringLiteral("refused")); });

    bool mainShown = false;
    Qt::WindowStates mainState;
    QTimer::singleShot(0, ProbeMain, [&] {
        mainShown = ProbeMain->isVisible();
        mainState = ProbeMain->windowState();
        // The window made after the main form is open too: closing the main form still ends.
        ProbeOwned->show();
        QTest::keyClick(edit, Qt::Key_X);
        QTest::keyClick(edit, Qt::Key_A);
        ProbeMain->close();
    });
    // A loop that failed to end would hang the test: end it another way and fail.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);

    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(mainShown);
    EXPECT_EQ(mainState, Qt::WindowNoState);
    EXPECT_EQ(dialogs.texts(), std::vector<QString>{QStringLiteral("refused.")});
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    EXPECT_FALSE(ProbeMain->isVisible());
}

TEST_F(RunTest, WithoutMainFormReturnsAtOnce)
{
    app->CreateForm(ProbeModule, QStringLiteral("ProbeModule"));
    EXPECT_EQ(app->Run(), 0);
}
