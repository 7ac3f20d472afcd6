#pragma once
// The single way an error that no handler catches reaches the user: a box captioned with the
// application title. Controls call it where the platform's loop would have; data code reaches it
// through the error sink that the application installs.

#include "Exception.h"

#include <QString>
#include <functional>

namespace ErrorDisplay {
// The caption of every error box; the application object sets it from the executable's name.
void setTitle(const QString& title);
QString title();
// The message as shown: a period appended when the last character's code is above '.'.
QString withPeriod(const QString& message);
// Shows the error (nothing for EAbort).
void show(const Exception& error);
// Shows whatever is being handled in a catch block: an Exception, a std::exception's what().
void showCurrent();
// Runs an action of a control's own; an error it raises is shown. True when none was raised.
bool guard(const std::function<void()>& action);
} // namespace ErrorDisplay
