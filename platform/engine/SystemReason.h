#pragma once
// The operating system's reason for a failed file operation in the user's words: the error
// number of a failed call (errno) as a short Russian phrase, e.g. "на диске не осталось места".

#include <QString>

namespace SystemReason {

QString text(int systemError);

} // namespace SystemReason
