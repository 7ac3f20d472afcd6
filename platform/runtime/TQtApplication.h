#pragma once
// The Qt application under the application object. Its event dispatch is where the event loop
// meets an error that no handler caught: the error goes to the error display, the event's
// handling ends there and the loop takes the next event. Each key, click or close starts a new
// user action, so the engine waits for a busy file at most once per action.

#include <QApplication>

class TQtApplication : public QApplication {
    Q_OBJECT
public:
    TQtApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
