#pragma once
// Every message box of the program goes through this interface: the Qt boxes in the program,
// a recording implementation in tests (no test ever blocks on a real dialog).

#include <QString>
#include <deque>
#include <vector>

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Error (stop) icon, one OK button, owned by the active window.
    virtual void error(const QString& caption, const QString& text) = 0;
    // Question box with "OK" (the default) and "Cancel"; true unless the answer is "Cancel".
    virtual bool confirm(const QString& caption, const QString& text) = 0;
    // A warning with two buttons, the first the default (also Esc); true when it is chosen.
    virtual bool choose(const QString& caption, const QString& text, const QString& defaultButton,
                        const QString& otherButton) = 0;
    // The fatal box: stop icon, OK, no owner window.
    virtual void fatal(const QString& caption, const QString& text) = 0;
    virtual void beep() = 0;

    // The implementation in use; the Qt one unless a test installed another.
    static Dialogs& current();
    // Does not take ownership; nullptr restores the Qt implementation.
    static void install(Dialogs* dialogs);
};

class QtDialogs : public Dialogs {
public:
    void error(const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    bool choose(const QString& caption, const QString& text, const QString& defaultButton,
                const QString& otherButton) override;
    void fatal(const QString& caption, const QString& text) override;
    void beep() override;
};

// Records every box and beep; answers confirmations and choices from one queue (OK, or the
// default button, when it is empty).
// Installs itself while it lives.
class RecordingDialogs : public Dialogs {
public:
    enum class Kind { Error, Confirm, Choice, Fatal };
    struct Box {
        Kind kind;
        QString caption;
        QString text;
    };

    RecordingDialogs();
    ~RecordingDialogs() override;

    void error(const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    bool choose(const QString& caption, const QString& text, const QString& defaultButton,
                const QString& otherButton) override;
    void fatal(const QString& caption, const QString& text) override;
    void beep() override { ++beeps; }

    void answerNext(bool ok) { m_answers.push_back(ok); }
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
    Dialogs* m_previous;
};
