/*
 * Gives the process one cookie jar, whose clear() first has the registered listeners run and then
 * removes the cookie file.
 */
#include "platform/net/CookieJar.h"

#include "platform/foundation/Paths.h"

namespace net {

CookieJar& CookieJar::shared() {
  static CookieJar jar;
  return jar;
}

std::string CookieJar::path() const { return foundation::paths::home() + "/Library/Cookies/cookies.txt"; }

void CookieJar::clear() {
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the listeners run without the lock: one that adds a listener would otherwise
    // deadlock.
    listeners = listeners_;
  }
  for (auto& l : listeners) l();
  foundation::paths::removePath(path());
}

void CookieJar::addClearListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

}  // namespace net
