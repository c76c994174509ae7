#pragma once

// Xlib's hooks for a broken connection, set so that the end of the engine's private display ends
// its pages rather than the program.

#include <gdk/gdk.h>

namespace webengine {

// From now on the end of `display` (the engine's connection to its private display) no longer ends
// the program: the connection is marked broken, and the engine learns of the end from its display
// server's exit. Nothing changes where the display is no X display or Xlib lacks the hooks.
void outliveDisplayEnd(GdkDisplay* display);

// After `display`'s server has ended: a page's selection (a field that selects itself, a script's,
// a double click), which the engine offers as the display's primary selection, and a page's copy
// are kept by GTK without asking the ended server anything. The engine's clipboards stay on the
// display they were first used on for the process, whatever display comes after.
void settleSelectionsOfEndedDisplay(GdkDisplay* display);

}  // namespace webengine
