#pragma once
// Counts the user's actions (a key, a click, a close), so that the engine can keep to one wait
// for a busy file per action: the application object starts a new action for each input event.

namespace UserAction {

void begin();
unsigned current();

} // namespace UserAction
