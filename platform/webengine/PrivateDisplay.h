#pragma once

// Where the program has no display of its own, the engine draws its pages on a private virtual one:
// an Xvfb server it starts, watches and ends.

#include "platform/foundation/Result.h"

#include <glib.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace webengine {

class PrivateDisplay {
 public:
  // Starts a server and answers its name (":N") once `nameDisplay` has made it the one the web
  // processes find. `ended` is called on the engine's thread (GLib's default context) when the
  // server ends on its own.
  foundation::Result<std::string> start(const std::function<bool(const std::string&)>& nameDisplay,
                                        std::function<void()> ended);
  // Ends the server with `signal` and waits for it.
  void end(int signal);
  // Stops watching the server (the loop that watches it is ending); end() still ends it.
  void unwatch();
  bool running() const { return server_ > 0; }
  // The name of the display last started.
  const std::string& name() const { return name_; }

 private:
  // The server's display number as it writes it on `fd`, or empty when it did not start in time.
  static std::string readNumber(int fd);

  // The server, and what tells the engine when it ends.
  pid_t server_ = -1;
  guint watch_ = 0;
  std::function<void()> ended_;
  std::string name_;
};

}  // namespace webengine
