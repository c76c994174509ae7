#pragma once

#include <cstdint>

class SlideView;

// Told which banner was tapped (from 0).
class SlideViewDelegate {
 public:
  virtual ~SlideViewDelegate() = default;
  virtual void slideViewTapSelectIndex(SlideView&, int64_t index) {}
};
