#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

Dialogs* s_installed = nullptr;

// Test seam for runs of the real program: with TARVELO_TEST_AUTOCLOSE_MS set to N > 0, every box
// is still built and shown, its caption and text are written to stderr as one line
// "box<TAB>caption<TAB>text" (line breaks of the text written as \n), and its default button is
// pressed N ms after it opened. Unset, nothing changes.
int autoCloseMs()
{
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
        QTimer::singleShot(ms, &box, [&box] { box.defaultButton()->click(); });
    }
    box.exec();
    return box.clickedButton();
}

} // namespace

Dialogs& Dialogs::current()
{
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
    box.setEscapeButton(cancel);
    return run(box) != cancel;
}

bool QtDialogs::choose(const QString& caption, const QString& text, const QString& defaultButton,
                       const QString& otherButton)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* first = box.addButton(defaultButton, QMessageBox::RejectRole);
    box.addButton(otherButton, QMessageBox::DestructiveRole);
    box.setDefaultButton(first);
    box.setEscapeButton(first);
    return run(box) == first;
}

void QtDialogs::fatal(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    run(box);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

RecordingDialogs::RecordingDialogs() : m_previous(&Dialogs::current())
{
    install(this);
}

RecordingDialogs::~RecordingDialogs()
{
    install(m_previous);
}

void RecordingDialogs::error(const QString& caption, const QString& text)
{
    boxes.push_back({Kind::Error, caption, text});
}

bool RecordingDialogs::confirm(const QString& caption, const QString& text)
{
    boxes.push_back({Kind::Confirm, caption, text});
    return nextAnswer();
}

bool RecordingDialogs::choose(const QString& caption, const QString& text, const QString&,
                              const QString&)
{
    boxes.push_back({Kind::Choice, caption, text});
    return nextAnswer();
}

bool RecordingDialogs::nextAnswer()
{
    if (m_answers.empty())
        return true;
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RecordingDialogs::fatal(const QString& caption, const QString& text)
{
    boxes.push_back({Kind::Fatal, caption, text});
}

std::vector<QString> RecordingDialogs::texts() const
{
    std::vector<QString> result;
    result.reserve(boxes.size());
    for (const Box& box : boxes)
        result.push_back(box.text);
    return result;
}
