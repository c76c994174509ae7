#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render {

// A colour as the renderer takes it: red, green, blue and alpha from 0 to 1, not premultiplied.
// The UI model maps its own colour type onto this one.
struct Color {
  double r = 0, g = 0, b = 0, a = 0;

  constexpr Color() = default;
  constexpr Color(double red, double green, double blue, double alpha = 1) : r(red), g(green), b(blue), a(alpha) {}

  // Components from 0 to 255.
  static constexpr Color rgb8(int red, int green, int blue, int alpha = 255) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
  }
  // 0xRRGGBBAA, the packing ui::Image::filled takes.
  static constexpr Color rgba(uint32_t packed) {
    return rgb8(static_cast<int>((packed >> 24) & 0xFF), static_cast<int>((packed >> 16) & 0xFF),
                static_cast<int>((packed >> 8) & 0xFF), static_cast<int>(packed & 0xFF));
  }
  static constexpr Color clear() { return Color(0, 0, 0, 0); }
  static constexpr Color black() { return Color(0, 0, 0, 1); }
  static constexpr Color white() { return Color(1, 1, 1, 1); }

  constexpr Color withAlpha(double alpha) const { return Color(r, g, b, alpha); }
  bool isClear() const { return a <= 0; }

  // Components rounded to 0..255.
  int red8() const { return to8(r); }
  int green8() const { return to8(g); }
  int blue8() const { return to8(b); }
  int alpha8() const { return to8(a); }
  uint32_t packed() const {
    return static_cast<uint32_t>(red8()) << 24 | static_cast<uint32_t>(green8()) << 16 |
           static_cast<uint32_t>(blue8()) << 8 | static_cast<uint32_t>(alpha8());
  }

  // Whether every 0..255 component differs by at most `tolerance` (pixels read back after
  // antialiasing and blending).
  bool isCloseForTesting(const Color& other, int tolerance = 2) const {
    return std::abs(red8() - other.red8()) <= tolerance && std::abs(green8() - other.green8()) <= tolerance &&
           std::abs(blue8() - other.blue8()) <= tolerance && std::abs(alpha8() - other.alpha8()) <= tolerance;
  }

  bool operator==(const Color&) const = default;

 private:
  static int to8(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
};

}  // namespace render
