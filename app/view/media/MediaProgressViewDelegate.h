#pragma once

#include <cstdint>

class MediaProgressView;

// Told the position the user chose by dragging the bar's point, in whole seconds.
class MediaProgressViewDelegate {
 public:
  virtual ~MediaProgressViewDelegate() = default;
  virtual void progressViewSelectCurrentTime(MediaProgressView& view, int64_t seconds) = 0;
};
