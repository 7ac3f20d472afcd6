#pragma once
// The day's backup (StartupBackup) started once the main window has been painted for the first
// time, so that the copy takes nothing from the window's first appearance; a window that is not
// painted (started minimised) gets its backup two seconds after the event loop starts. Destroyed
// before that, it starts nothing; destroyed while the copy runs, it abandons the copy. Made and
// destroyed on the GUI thread, before the window is shown.

#include "StartupBackup.h"

#include <QObject>
#include <memory>

class QWidget;

class BackupAfterShow : public QObject {
public:
    explicit BackupAfterShow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();

    QWidget* m_window;
    std::unique_ptr<StartupBackup> m_backup;
};
