// The board's and panel's signals, one object for the process.
#include "operation/BoardEvents.h"

BoardEvents& BoardEvents::instance() {
  static BoardEvents* events = new BoardEvents;  // lives to the end of the process, like the windows
  return *events;
}
