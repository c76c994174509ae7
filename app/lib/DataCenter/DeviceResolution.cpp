/*
 * Sorts a screen's pixel height into size classes.
 */
#include "lib/DataCenter/DeviceResolution.h"

#include "platform/device/Device.h"

unsigned DeviceResolution::resolutionForPixelHeight(double h) {
  if (h <= 960) return 1;
  if (h <= 1136) return 2;
  if (h <= 1334) return 3;
  return 4;
}

unsigned DeviceResolution::currentResolution() {
  const auto& screen = device::Device::current().screen();
  // A height of 667 at scale 2 gives 1334, class 3.
  return resolutionForPixelHeight(screen.height * screen.scale);
}
