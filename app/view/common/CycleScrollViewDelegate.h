#pragma once

#include <cstdint>

class CycleScrollView;

// What a carousel tells its owner; every message is optional.
class CycleScrollViewDelegate {
 public:
  virtual ~CycleScrollViewDelegate() = default;
  // After a page turn, with the new current page (from 1).
  virtual void cycleScrollViewDelegateDidScrollImageView(CycleScrollView&, int64_t page) {}
  // A tap, with the current page (from 1).
  virtual void cycleScrollViewDelegateDidSelectImageView(CycleScrollView&, int64_t page) {}
  // The same tap, with the current page counted from 0.
  virtual void topImageSelectionControl(CycleScrollView&, int64_t index) {}
};
