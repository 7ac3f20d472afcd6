#pragma once
// Answers a message box that the code under test is about to show: once a QMessageBox is the
// active modal widget, `act` runs on it from the box's own event loop. A box that `act` leaves up
// is a failure and is closed, and so is no box within 10 s, so that no test hangs on a box.

#include <QMessageBox>
#include <functional>

void whenBoxIsUp(std::function<void(QMessageBox&)> act);
