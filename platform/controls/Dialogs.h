#pragma once
// Every message box of the program goes through this interface: the Qt boxes in the program,
// a recording implementation in tests (no test ever blocks on a real dialog).

#include <QString>
#include <QStringList>

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Error (stop) icon, one OK button, owned by the active window.
    virtual void error(const QString& caption, const QString& text) = 0;
    // Question box with "OK" (the default) and "Cancel"; true unless the answer is "Cancel".
    virtual bool confirm(const QString& caption, const QString& text) = 0;
    // Which answer Esc (and closing the box) gives.
    enum class Escape { no, yes };
    // Question box with the buttons `yes` (the default) and `no`; true for `yes`. Esc answers no,
    // or yes where going on with `no` would drop something.
    virtual bool ask(const QString& caption, const QString& text, const QString& yes,
                     const QString& no, Escape escape = Escape::no) = 0;
    // A choice among `buttons`: warning icon, owned by the active window; the first button is the
    // default and the answer of Esc (and of closing the box). Returns the index of the answer.
    virtual int choose(const QString& caption, const QString& text, const QStringList& buttons) = 0;
    // What an action did: information icon, one OK button, owned by the active window.
    virtual void inform(const QString& caption, const QString& text) = 0;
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
    bool ask(const QString& caption, const QString& text, const QString& yes, const QString& no,
             Escape escape = Escape::no) override;
    int choose(const QString& caption, const QString& text, const QStringList& buttons) override;
    void inform(const QString& caption, const QString& text) override;
    void fatal(const QString& caption, const QString& text) override;
    void beep() override;
};
