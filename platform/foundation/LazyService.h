#pragma once

#include <functional>
#include <utility>

namespace foundation {

// A service handed to another that uses it only later, in its own work: the application object's
// member that makes it is asked at that first use, not when the holder is made, so a start makes
// only what its first screens ask for and each service still reads its files when it is first
// needed. The application object hands it to a service listed after the member, which then ends
// first; a test hands a service of its own.
template <class T>
class LazyService {
 public:
  // A service already made: the test's, or one its holder uses at once anyway.
  LazyService(T& made) : get_([&made]() -> T& { return made; }) {}  // NOLINT(google-explicit-constructor)
  explicit LazyService(std::function<T&()> get) : get_(std::move(get)) {}

  T& get() const { return get_(); }
  T& operator*() const { return get_(); }
  T* operator->() const { return &get_(); }

 private:
  std::function<T&()> get_;
};

// The member accessor `member` of the application object `host`, handed lazily:
// lazyMember(*this, &DataServices::user).
template <class Host, class Owner, class T>
LazyService<T> lazyMember(Host& host, T& (Owner::*member)()) {
  return LazyService<T>([&host, member]() -> T& { return (host.*member)(); });
}

}  // namespace foundation
