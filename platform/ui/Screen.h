#pragma once

#include "platform/device/Device.h"
#include "platform/ui/Geometry.h"

namespace ui {

// The main screen, as the device describes it.
struct Screen {
  static Rect mainBounds() {
    const auto& s = device::Device::current().screen();
    return Rect(0, 0, s.width, s.height);
  }
  static double scale() { return device::Device::current().screen().scale; }
  // Height of the status bar above the navigation bar.
  static constexpr double kStatusBarHeight = 20;
};

}  // namespace ui
