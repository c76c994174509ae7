#pragma once

#include "platform/ui/Geometry.h"

#include <string>

// Told by the live report's feed when the reader taps an item's video: the page plays it in its
// header. The frame is the tapped row's, in the feed's table.
class LiveViewDelegate {
 public:
  virtual ~LiveViewDelegate() = default;
  virtual void onTouchPlay(const std::string& url, const ui::Rect& frame) = 0;
};
