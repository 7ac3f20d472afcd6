/*
 * Every box call appends a Box to the public list instead of showing a window. The calls that need
 * a reply then take it from the front of a queue: confirm and ask share one of booleans, choose
 * has one of button texts. A test therefore queues its answers before the code under test runs and
 * reads the boxes afterwards; clear() leaves queued answers in place.
 */
#include "RecordingDialogs.h"

#include <stdexcept>

RecordingDialogs::RecordingDialogs() : m_previous(&Dialogs::current())
{
    // The initializer list has already saved the current object, which this call replaces; nested
    // recorders must therefore end in reverse order.
    install(this);
}

RecordingDialogs::~RecordingDialogs()
{
    install(m_previous);
}

void RecordingDialogs::error(const QString& caption, const QString& text)
{
    boxes.push_back({Kind::Error, caption, text, {}});
}

bool RecordingDialogs::confirm(const QString& caption, const QString& text)
{
    boxes.push_back({Kind::Confirm, caption, text, {}});
    return nextAnswer();
}

bool RecordingDialogs::ask(const QString& caption, const QString& text, const QString&,
                           const QString&, Escape)
{
    boxes.push_back({Kind::Question, caption, text, {}});
    return nextAnswer();
}

int RecordingDialogs::choose(const QString& caption, const QString& text,
                             const QStringList& buttons)
{
    boxes.push_back({Kind::Choice, caption, text, buttons});
    if (m_choices.empty())
        return 0;
    const QString answer = m_choices.front();
    m_choices.pop_front();
    // An answer the box did not offer is a fault of the test, not a press of the default.
    const qsizetype index = buttons.indexOf(answer);
    // With buttons {"Save", "Discard"}, a queued "Discard" gives 1. An unmatched answer has
    // already left the queue, and its box stays recorded.
    if (index < 0)
        throw std::logic_error("the box offered no button " + answer.toStdString());
    return static_cast<int>(index);
}

bool RecordingDialogs::nextAnswer()
{
    // One queued false refuses the first box only; the next gets true.
    if (m_answers.empty())
        return true;
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RecordingDialogs::inform(const QString& caption, const QString& text)
{
    boxes.push_back({Kind::Information, caption, text, {}});
}

void RecordingDialogs::fatal(const QString& caption, const QString& text)
{
    boxes.push_back({Kind::Fatal, caption, text, {}});
}

std::vector<QString> RecordingDialogs::texts() const
{
    std::vector<QString> result;
    result.reserve(boxes.size());
    for (const Box& box : boxes)
        result.push_back(box.text);
    return result;
}
