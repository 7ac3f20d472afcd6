// Input that queued up while the program waited for another connection is dropped, not acted
// upon as if it came after; input that queued up while the program worked without waiting is
// kept, so typing ahead is never lost. The wait is the engine's word (UserAction::waiting); the
// queue is the Qt application's own, which the window system's input reaches the same way.

#include "UserAction.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window that writes down what reaches it; F9 is its action, which queues what the user does
// meanwhile and, where the case says so, waits.
class Recorder : public QWidget {
public:
    std::function<void()> action;
    QStringList seen;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            seen << QStringLiteral("queued call");
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F9)
            action();
        else
            seen << QStringLiteral("key");
    }
    void mousePressEvent(QMouseEvent*) override { seen << QStringLiteral("press"); }
    void mouseReleaseEvent(QMouseEvent*) override { seen << QStringLiteral("release"); }
    void mouseDoubleClickEvent(QMouseEvent*) override { seen << QStringLiteral("double click"); }
    void closeEvent(QCloseEvent* event) override
    {
        seen << QStringLiteral("close");
        event->ignore();
    }
};

void queueMouse(QWidget& widget, QEvent::Type type)
{
    const QPointF at(5, 5);
    const Qt::MouseButtons down =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QCoreApplication::postEvent(&widget, new QMouseEvent(type, at, widget.mapToGlobal(at),
                                                         Qt::LeftButton, down, Qt::NoModifier));
}

void queueEverything(QWidget& widget)
{
    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    queueMouse(widget, QEvent::MouseButtonPress);
    queueMouse(widget, QEvent::MouseButtonRelease);
    queueMouse(widget, QEvent::MouseButtonDblClick);
    queueMouse(widget, QEvent::MouseButtonRelease);
    QCoreApplication::postEvent(&widget, new QCloseEvent);
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
}

struct StaleCase {
    const char* name;
    bool waits; // whether the action waits for another connection
    std::function<void(Recorder&)> before; // done before the action
    std::function<void(Recorder&)> meanwhile; // queued while the action runs
    std::function<void(Recorder&)> after; // done once the action has ended
    QStringList seen;
};

void PrintTo(const StaleCase& staleCase, std::ostream* out)
{
    *out << staleCase.name;
}

const auto nothing = [](Recorder&) {};

const StaleCase kCases[] = {
    {"EverythingOfAWaitButTheQueuedCallIsDropped",
     true,
     nothing,
     queueEverything,
     nothing,
     {"queued call"}},
    {"WithoutAWaitEverythingQueuedIsKept",
     false,
     nothing,
     queueEverything,
     nothing,
     {"key", "press", "release", "double click", "release", "close", "queued call"}},
    // The button went down before the wait: its widget sees it come up again.
    {"AReleaseOfAPressBeforeTheWaitIsKept",
     true,
     [](Recorder& widget) { QTest::mousePress(&widget, Qt::LeftButton); },
     [](Recorder& widget) { queueMouse(widget, QEvent::MouseButtonRelease); },
     nothing,
     {"press", "release"}},
    // The button went down during the wait and comes up after it: neither counts, and the next
    // click is a click as usual.
    {"AReleaseAfterTheWaitOfAPressDuringItIsDropped",
     true,
     nothing,
     [](Recorder& widget) { queueMouse(widget, QEvent::MouseButtonPress); },
     [](Recorder& widget) {
         QTest::mouseRelease(&widget, Qt::LeftButton);
         QTest::mouseClick(&widget, Qt::LeftButton);
     },
     {"press", "release"}},
};

class StaleInputTest : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleInputTest, InputOfAWaitIsDroppedAndOtherInputKept)
{
    const StaleCase& staleCase = GetParam();
    Recorder widget;
    widget.action = [&] {
        staleCase.meanwhile(widget);
        if (staleCase.waits)
            UserAction::waiting();
    };
    widget.show();
    staleCase.before(widget);

    QTest::keyClick(&widget, Qt::Key_F9);
    QCoreApplication::processEvents();
    staleCase.after(widget);
    QCoreApplication::processEvents();

    EXPECT_EQ(widget.seen, staleCase.seen);
}

INSTANTIATE_TEST_SUITE_P(Queue, StaleInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
