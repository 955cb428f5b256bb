// Waits that keep windows painting while user input waits its turn.
#pragma once

namespace wait {
// Blocks the caller for ms milliseconds in a nested event loop: timers and painting go on,
// user input (and close requests) are deferred until the wait is over.
void Wait(int ms);
// True while a Wait() is running (a close request then waits too).
bool isWaiting();
// Lets pending events be processed once (input included), as a handler does before a long step.
void DoEvents();
}  // namespace wait
