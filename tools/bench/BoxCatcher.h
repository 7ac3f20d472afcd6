#pragma once
// The message boxes of a benchmark run: none is shown (a box would stop the timing), each text is
// kept, so the run can print it and fail. Questions are answered OK or `yes`, choices with their
// first button. Installs itself while it lives.

#include "Dialogs.h"

#include <QString>
#include <QStringList>

class BoxCatcher : public Dialogs {
public:
    BoxCatcher();
    ~BoxCatcher() override;
    BoxCatcher(const BoxCatcher&) = delete;
    BoxCatcher& operator=(const BoxCatcher&) = delete;

    void error(const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text, const QString& yes, const QString& no,
             Escape escape = Escape::no) override;
    int choose(const QString& caption, const QString& text, const QStringList& buttons) override;
    void inform(const QString& caption, const QString& text) override;
    void fatal(const QString& caption, const QString& text) override;
    void beep() override {}

    // The texts of the boxes that would have been shown, in order.
    const QStringList& texts() const { return m_texts; }

private:
    QStringList m_texts;
    Dialogs* m_previous;
};
