#pragma once

// Where the program has no display of its own, the engine draws its pages on a private virtual one:
// an Xvfb server it starts, watches and ends.
//
// The engine's processes are given the name of a display of the program's own, which is never
// gone while the program runs: a relay that takes each connection and joins it to the server of
// the moment. A web process starts only once it has reached its display (WebKit ends the whole
// program when one ends before it has started), so one started as the server ended, or while there
// is none, waits on the relay for the next server, which the relay starts for it.

#include "platform/foundation/Result.h"

#include <glib.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

namespace webengine {

class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  // Starts a server (and the relay, the first time) and answers the display's name (":N", the
  // relay's) once `nameDisplay` has made it the one the web processes find. `ended` is called on the
  // engine's thread (GLib's default context) when a server ends on its own.
  foundation::Result<std::string> start(const std::function<bool(const std::string&)>& nameDisplay,
                                        std::function<void()> ended);
  // Ends the relay and the server with `signal`, and waits for it.
  void end(int signal);
  // Stops watching the servers (the loop that watches them is ending); end() still ends them.
  void unwatch();
  bool running() const;
  // The display's name.
  const std::string& name() const { return name_; }

 private:
  struct Relay;
  std::unique_ptr<Relay> relay_;
  std::string name_;
};

}  // namespace webengine
