#pragma once

// Xlib's hooks for a broken connection, set so that the end of the engine's private display ends
// its pages rather than the program.

#include <gdk/gdk.h>

namespace webengine {

// From now on the end of `display` (the engine's connection to its private display) no longer ends
// the program: the connection is marked broken, and the engine learns of the end from its display
// server's exit. Nothing changes where the display is no X display or Xlib lacks the hooks.
void outliveDisplayEnd(GdkDisplay* display);

}  // namespace webengine
