#pragma once
// The Qt application under the application object. Its event dispatch is where the event loop
// meets an error that no handler caught: the error goes to the error display, the event's
// handling ends there and the loop takes the next event. Each key, click or close starts a new
// user action, so the engine waits for a busy file at most once per action; when the handling
// of an event of the loop has waited, the input that queued up meanwhile is dropped
// (StaleInput), so that it neither starts waits of its own nor acts as if it came after.

#include "StaleInput.h"

#include <QApplication>

class TQtApplication : public QApplication {
    Q_OBJECT
public:
    TQtApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    StaleInput m_staleInput;
    int m_depth = 0; // how many events are being handled, one inside another
};
