#pragma once

#include "platform/webengine/WebEngine.h"

#include <functional>

// Part of the platform library: starts the web engine (libtvapp_web.so) on first use.
namespace webengine {

// Whether web views use the engine; the program turns it on at start-up (AppComposition), tests
// that look at the engine turn it on themselves. Off, web views read and draw pages themselves.
void setEnabled(bool enabled);
bool isEnabled();

// The engine once it has started; null while it is starting, has not been asked for, or cannot
// start. Never waits.
Engine* started();

// Starts the engine on a thread of its own (loading its library, and a virtual display when there
// is none), so the main thread never waits for it, and runs `done` on the main loop with the
// engine, or null (one log line said why) when it cannot be started. When the engine has already
// started, `done` still runs on a later turn of the loop.
void startInBackground(std::function<void(Engine*)> done);

// The engine, started on the first call and waited for; null, with one log line, when it cannot be
// started, and then web views fall back to reading pages themselves. It ends with the program.
// For tests and tools; the program's web views start it with startInBackground.
Engine* shared();

}  // namespace webengine
