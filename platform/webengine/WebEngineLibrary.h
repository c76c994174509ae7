#pragma once

#include "platform/webengine/WebEngine.h"

// Part of the platform library: starts the web engine (libtvapp_web.so) on first use.
namespace webengine {

// Whether web views use the engine; the program turns it on at start-up (AppComposition), tests
// that look at the engine turn it on themselves. Off, web views read and draw pages themselves.
void setEnabled(bool enabled);
bool isEnabled();

// The engine, started on the first call (loading its library, and a virtual display when there is
// none); null, with one log line, when it cannot be started, and then web views fall back to
// reading pages themselves. It ends with the program.
Engine* shared();

}  // namespace webengine
