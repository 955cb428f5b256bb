// Waits that keep windows painting while user input waits its turn.
#pragma once
#include <functional>

namespace wait {
// Blocks the caller for ms milliseconds in a nested event loop: timers and painting go on,
// user input (and close requests) are deferred until the wait is over.
void Wait(int ms);
// The recording of a trip runs on a clock of its own: while a hook is set, Wait(ms) hands the ms to
// it (which moves that clock on and draws what happens meanwhile) instead of waiting on the wall
// clock. An empty function restores the ordinary wait.
void setWaitHook(std::function<void(int ms)> hook);
// True while a Wait() is running (a close request then waits too).
bool isWaiting();
// Lets pending events be processed once (input included), as a handler does before a long step.
void DoEvents();
}  // namespace wait
