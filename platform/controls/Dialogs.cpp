/*
 * Shows message boxes through QMessageBox and holds the pointer that lets another implementation
 * take their place. Callers go through Dialogs::current(), which falls back to one shared
 * QtDialogs while nothing is installed. The box methods build a box on the stack, set up its
 * buttons and hand it to run(), which blocks until the box is closed. The button that run()
 * returns belongs to the box, so it is compared before the method returns.
 */
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Not owned: an installed object has to stay alive until install() is called with another one or
// with nullptr.
Dialogs* s_installed = nullptr;

// Test seam for runs of the real program: with TARVELO_TEST_AUTOCLOSE_MS set to N > 0, every box
// is still built and shown, its caption and text are written to stderr as one line
// "box<TAB>caption<TAB>text" (line breaks of the text written as \n), and its default button is
// pressed N ms after it opened. Unset, nothing changes.
int autoCloseMs()
{
    // A variable that is unset or not a number reads as 0, which leaves the boxes waiting for the
    // user.
    return qEnvironmentVariableIntValue("TARVELO_TEST_AUTOCLOSE_MS");
}

QAbstractButton* run(QMessageBox& box)
{
    if (const int ms = autoCloseMs(); ms > 0) {
        QString text = box.text();
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        std::fprintf(stderr, "box\t%s\t%s\n", qUtf8Printable(box.windowTitle()),
                     qUtf8Printable(text));
        std::fflush(stderr);
        // The box is the timer's context object, so a box answered earlier and destroyed takes the
        // pending click with it and the captured reference is not used after its end.
        QTimer::singleShot(ms, &box, [&box] { box.defaultButton()->click(); });
    }
    box.exec();
    return box.clickedButton();
}

// The program's own "OK" on its error boxes, also where Qt's translations would rename the
// standard button.
void keepOkText(QMessageBox& box)
{
    // The button exists only if the box was built with QMessageBox::Ok, so callers pass that flag
    // to the constructor first.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
}

} // namespace

Dialogs& Dialogs::current()
{
    // Built on the first call, so it does not depend on the initialisation order of other static
    // objects.
    static QtDialogs qtDialogs;
    return s_installed ? *s_installed : qtDialogs;
}

void Dialogs::install(Dialogs* dialogs)
{
    s_installed = dialogs;
}

void QtDialogs::error(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    keepOkText(box);
    box.setDefaultButton(QMessageBox::Ok);
    run(box);
}

bool QtDialogs::confirm(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    // Makes Esc and closing the box report the Cancel button, so that the comparison below covers
    // them too.
    box.setEscapeButton(cancel);
    return run(box) != cancel;
}

bool QtDialogs::ask(const QString& caption, const QString& text, const QString& yes,
                    const QString& no, Escape escape)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* yesButton = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(yesButton);
    box.setEscapeButton(escape == Escape::yes ? yesButton : noButton);
    return run(box) == yesButton;
}

int QtDialogs::choose(const QString& caption, const QString& text, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<QPushButton*> answers;
    // The first button gets the reject role and the later ones the accept role; the vector keeps
    // the caller's order, however the platform arranges the buttons on screen.
    for (const QString& button : buttons)
        answers.push_back(box.addButton(button, answers.empty() ? QMessageBox::RejectRole
                                                                : QMessageBox::AcceptRole));
    if (!answers.empty()) {
        box.setDefaultButton(answers.front());
        box.setEscapeButton(answers.front());
    }
    // The index is the distance from the first answer: with three buttons, a click on the third
    // gives 2. A result that is not in the list counts as 0, the same as the first button.
    const auto clicked = std::find(answers.begin(), answers.end(), run(box));
    return clicked == answers.end() ? 0 : static_cast<int>(clicked - answers.begin());
}

void QtDialogs::inform(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    keepOkText(box);
    box.setDefaultButton(QMessageBox::Ok);
    run(box);
}

void QtDialogs::fatal(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    keepOkText(box);
    box.setDefaultButton(QMessageBox::Ok);
    // Without an owner window there is no single window to block, so the box blocks input to all
    // windows of the application.
    box.setWindowModality(Qt::ApplicationModal);
    run(box);
}

void QtDialogs::beep()
{
    QApplication::beep();
}
