#pragma once
// Counts the user's actions (a key, a click, a close), so that the engine can keep to one wait
// for a busy file per action: the application object starts a new action for each input event.
// Counts the engine's waits too, so that the application can drop the input that came while
// the program waited instead of acting upon it as if it came after.

namespace UserAction {

void begin();
unsigned current();

// The engine is about to wait for another connection.
void waiting();
// How many waits the engine has begun so far; a change tells that some handling waited.
unsigned waits();

} // namespace UserAction
