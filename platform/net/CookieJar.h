#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace net {

// The one cookie store every HTTP session shares. The HTTP client keeps the cookies; this is where
// the rest of the system clears them (signing out) without knowing the client.
class CookieJar {
 public:
  static CookieJar& shared();

  // The file the cookies persist in between runs (<home>/Library/Cookies/cookies.txt).
  std::string path() const;
  // Drops every cookie, in memory and on disk.
  void clear();
  // Called by the HTTP client so that clear() also empties its in-memory store.
  void addClearListener(std::function<void()> listener);

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> listeners_;
};

}  // namespace net
