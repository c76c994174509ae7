#pragma once

#include <memory>

namespace foundation {

template <class T>
class WeakRef;

// What an object holds so that the work it starts and that comes back later (a reply, a deferred
// call, a worker thread's hand-back) can tell whether the object is still there: the work keeps a
// WeakRef, and does nothing once the object has ended. An object whose own end would otherwise
// let such work run into it half ended ends its token first (`end()`).
//
// The token and its references tell only whether the owner stands; they keep nothing of it alive.
// Copying a reference is safe on any thread; `get()` and what it answers are for the thread the
// owner ends on.
template <class T>
class AliveToken {
 public:
  explicit AliveToken(T* owner) : cell_(std::make_shared<T*>(owner)) {}
  AliveToken(const AliveToken&) = delete;
  AliveToken& operator=(const AliveToken&) = delete;

  WeakRef<T> ref() const { return WeakRef<T>(cell_); }
  // From now on every reference made from this token finds the owner gone.
  void end() { cell_.reset(); }

 private:
  std::shared_ptr<T*> cell_;
};

template <class T>
class WeakRef {
 public:
  // Refers to nothing: never holds.
  WeakRef() = default;

  // Whether the owner has not ended (nor ended its token).
  bool holds() const { return !cell_.expired(); }
  // The owner while it stands, null after.
  T* get() const {
    auto cell = cell_.lock();
    return cell ? *cell : nullptr;
  }

 private:
  friend class AliveToken<T>;
  explicit WeakRef(std::weak_ptr<T*> cell) : cell_(std::move(cell)) {}

  std::weak_ptr<T*> cell_;
};

}  // namespace foundation
