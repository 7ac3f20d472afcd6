#pragma once
// The Qt application under the application object. Its event dispatch is where the event loop
// meets an error that no handler caught: the error goes to the error display, the event's
// handling ends there and the loop takes the next event.

#include <QApplication>

class TQtApplication : public QApplication {
    Q_OBJECT
public:
    TQtApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
