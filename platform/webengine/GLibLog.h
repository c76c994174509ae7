#pragma once

// GLib's own lines in this process (GTK's, WebKit's, libsoup's) are the engine's, not the program's:
// they go to the program's log, never to the terminal, whose lines are the program's.

#include <functional>
#include <string>

namespace webengine {

// Routes GLib's lines to `log` from now on (set once for the process, then only the sink changes).
void routeGLibLines(std::function<void(bool error, const std::string& line)> log);

}  // namespace webengine
