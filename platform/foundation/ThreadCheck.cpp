/*
 * Stops the process when main-thread-only code runs elsewhere; the message is logged and flushed
 * first, because abort() ends the process without running the exit handlers.
 */
#include "platform/foundation/ThreadCheck.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace foundation {

bool isMainThread() { return RunLoop::onMainLoopThread(); }

void assertMainThread(const char* where) {
  if (isMainThread()) return;
  const std::string line = std::string(where) + " must run on the main thread; it was called from another one";
  log::error(line);
  log::flush();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
}

}  // namespace foundation
