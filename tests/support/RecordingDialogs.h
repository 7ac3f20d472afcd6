#pragma once
// The message boxes of a test: records every box and beep, answers confirmations and questions
// from one queue (OK, or `yes`, when it is empty). Installs itself while it lives, so no test
// ever blocks on a real dialog.

#include "Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class RecordingDialogs : public Dialogs {
public:
    enum class Kind { Error, Confirm, Question, Choice, Information, Fatal };
    struct Box {
        Kind kind;
        QString caption;
        QString text;
        QStringList buttons; // the answers a choice offered
    };

    RecordingDialogs();
    ~RecordingDialogs() override;

    void error(const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text, const QString& yes, const QString& no,
             Escape escape = Escape::no) override;
    // Answers from its own queue (the first button, the default, when it is empty).
    int choose(const QString& caption, const QString& text, const QStringList& buttons) override;
    void inform(const QString& caption, const QString& text) override;
    void fatal(const QString& caption, const QString& text) override;
    void beep() override { ++beeps; }

    void answerNext(bool ok) { m_answers.push_back(ok); }
    void chooseNext(const QString& button) { m_choices.push_back(button); }
    std::vector<QString> texts() const; // texts of every box, in order
    void clear()
    {
        boxes.clear();
        beeps = 0;
    }

    std::vector<Box> boxes;
    int beeps = 0;

private:
    bool nextAnswer();

    std::deque<bool> m_answers;
    std::deque<QString> m_choices;
    Dialogs* m_previous;
};
