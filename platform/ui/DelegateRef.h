#pragma once

#include "platform/ui/Responder.h"

#include <memory>

namespace ui {

// A delegate or data source reference that owns nothing. When the object is a responder made by
// std::make_shared it is held weakly (and reads as null once gone); other objects must outlive
// their use, as owners that are their own views' delegates do.
template <class T>
class DelegateRef {
 public:
  void set(T* object) {
    ptr_ = object;
    guard_.reset();
    guarded_ = false;
    if (auto* responder = dynamic_cast<Responder*>(object)) {
      auto weak = responder->weak_from_this();
      if (!weak.expired()) {
        guard_ = weak;
        guarded_ = true;
      }
    }
  }
  T* get() const { return guarded_ && guard_.expired() ? nullptr : ptr_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> guard_;
  bool guarded_ = false;
};

}  // namespace ui
