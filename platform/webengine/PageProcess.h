#pragma once

// What every web process tells the engine of each page it starts: the page's number (the one the
// engine's view of it has) and the process's own id. A step the engine moves to another process
// starts its page there before its request is made; that process can end before the page has
// committed anything (a redirect that names a local file ends it on the spot), and the engine says
// nothing of a process no page has committed in, so the engine watches that process itself.
namespace webengine {

// The message's name; its parameters are "(ti)": the page's number and the process's id.
constexpr const char* kPageProcessMessage = "tvapp.pageProcess";

}  // namespace webengine
