#pragma once

// What the files of EnginePage share: the way a page tells its listener what has come of it, posted
// through the engine (a listener that has gone is told nothing). Internal to the engine's pages.
#include "platform/webengine/EnginePage.h"
#include "platform/webengine/WebKitEngine.h"

namespace webengine {

template <typename F>
void EnginePage::tell(F f) {
  engine_.post([listener = listener_, f = std::move(f)]() mutable {
    if (auto l = listener.lock()) f(*l);
  });
}

}  // namespace webengine
