/*
 * Starts a 10 ms timer and returns at once, so the caller must open its box afterwards and let an
 * event loop run the ticks.
 */
#include "WhenBoxIsUp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <gtest/gtest.h>

void whenBoxIsUp(std::function<void(QMessageBox&)> act)
{
    auto* poll = new QTimer;
    const QDeadlineTimer deadline(10000);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            act(*box);
            // The box is used again here, so `act` may close it but must not delete it.
            if (box->isVisible()) {
                ADD_FAILURE() << "the box stayed up";
                box->done(QDialog::Rejected);
            }
        } else if (deadline.hasExpired()) {
            poll->deleteLater();
            ADD_FAILURE() << "no message box came up";
        }
    });
    poll->start(10);
}
