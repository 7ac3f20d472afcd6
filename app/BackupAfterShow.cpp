/*
 * The first paint and a timer both lead to start(), and whichever comes first makes the backup.
 */
#include "BackupAfterShow.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kLatestStartMs = 2000;

} // namespace

BackupAfterShow::BackupAfterShow(QWidget* window) : m_window(window)
{
    m_window->installEventFilter(this);
    QTimer::singleShot(kLatestStartMs, this, [this] { start(); });
}

void BackupAfterShow::start()
{
    // Several paints can queue several calls, and the timer still fires after a painted start;
    // m_backup turns the later ones into no-ops.
    if (m_backup)
        return;
    m_window->removeEventFilter(this);
    m_backup = std::make_unique<StartupBackup>();
}

bool BackupAfterShow::eventFilter(QObject* watched, QEvent* event)
{
    // Started by the event loop after this paint has been handled.
    if (watched == m_window && event->type() == QEvent::Paint)
        QTimer::singleShot(0, this, [this] { start(); });
    // False lets the paint go on to the window.
    return false;
}
