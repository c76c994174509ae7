#pragma once

// The screen size class that decides which images, layouts and advert slots are used.
class DeviceResolution {
 public:
  // 1 to 4, from the screen's height in pixels (portrait).
  static unsigned currentResolution();
  static unsigned resolutionForPixelHeight(double pixels);
};
