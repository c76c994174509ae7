#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace foundation {

// A hook installed into something that outlives its installer (a process-wide setter, a service's
// listener): its end removes the hook, as a scoped subscription's end unsubscribes. Installing is
// then the whole of it; no removal is left to a list kept by hand beside the installs.
class HookRegistration {
 public:
  HookRegistration() = default;
  explicit HookRegistration(std::function<void()> remove) : remove_(std::move(remove)) {}
  HookRegistration(HookRegistration&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
  HookRegistration& operator=(HookRegistration&& other) noexcept {
    if (this != &other) {
      end();
      remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
  }
  HookRegistration(const HookRegistration&) = delete;
  HookRegistration& operator=(const HookRegistration&) = delete;
  ~HookRegistration() { end(); }

  // Removes the hook now; once.
  void end() {
    if (auto remove = std::exchange(remove_, nullptr)) remove();
  }

 private:
  std::function<void()> remove_;
};

// Installs `value` with the setter `set` and answers the registration that sets the empty value back:
// installHook(&Screen::setOpener, opener).
template <class Set, class Value>
HookRegistration installHook(Set set, Value&& value) {
  set(std::forward<Value>(value));
  return HookRegistration([set] { set({}); });
}

// The same with a setter of `owner`, which outlives the registration:
// installHook(notices, &UserNotice::setPresenter, presenter).
template <class Owner, class Set, class Value>
HookRegistration installHook(Owner& owner, Set set, Value&& value) {
  (owner.*set)(std::forward<Value>(value));
  return HookRegistration([&owner, set] { (owner.*set)({}); });
}

// The hooks of one owner, removed the last installed first at its end, or earlier at end().
class HookRegistrations {
 public:
  HookRegistrations() = default;
  HookRegistrations(const HookRegistrations&) = delete;
  HookRegistrations& operator=(const HookRegistrations&) = delete;
  ~HookRegistrations() { end(); }

  void add(HookRegistration registration) { held_.push_back(std::move(registration)); }
  // Removes every hook held; a removal that installs another (none should) is removed too.
  void end() {
    while (!held_.empty()) {
      HookRegistration last = std::move(held_.back());
      held_.pop_back();
      last.end();
    }
  }
  size_t size() const { return held_.size(); }

 private:
  std::vector<HookRegistration> held_;
};

}  // namespace foundation
