#pragma once

// What the camera stand-in "sees": eight colour bars at the top, the picture's frame number (as
// sixteen black-and-white cells, most significant first), a white bar moving left to right (one
// sweep every four seconds) and the number again in digits. Everything but the bars lies in the
// band that both the recorder's portrait preview window (the top of the picture) and a centred 4:3
// crop of an upright portrait picture show, so the number can be read back from every picture the
// recorder makes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace media::camera_pattern {

inline constexpr int kFramesPerSecond = 30;
inline constexpr int kCounterBits = 16;
inline constexpr uint32_t kBars[8] = {0xffffff, 0xffff00, 0x00ffff, 0x00ff00, 0xff00ff, 0xff0000, 0x0000ff, 0x000000};
// The band of the counter cells, as fractions of the picture's height.
inline constexpr double kBarsBottom = 0.22;
inline constexpr double kCellsTop = 0.24, kCellsBottom = 0.31;
inline constexpr double kBarTop = 0.32, kBarBottom = 0.35;
inline constexpr double kDigitsTop = 0.36;
inline constexpr double kSweepSeconds = 4.0;

// 3×5 digits, one row of three bits each.
inline constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                           {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2},
                                           {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// Draws the parts that change from picture to picture (the counter cells, the digits, the moving
// bar) through `fill(x0, y0, x1, y1, colour)`, in the coordinates of an upright picture
// `width` × `height`. Nothing outside them is touched.
template <class Fill>
void drawMoving(Fill&& fill, int width, int height, int64_t frame) {
  const auto number = static_cast<uint32_t>(frame) & ((1u << kCounterBits) - 1);
  const int cellsTop = static_cast<int>(height * kCellsTop), cellsBottom = static_cast<int>(height * kCellsBottom);
  for (int bit = 0; bit < kCounterBits; ++bit) {
    const bool on = (number >> (kCounterBits - 1 - bit)) & 1u;
    fill(bit * width / kCounterBits, cellsTop, (bit + 1) * width / kCounterBits, cellsBottom, on ? 0xffffffu : 0u);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(frame));
  const int scale = std::max(2, height / 80);
  // Clear of the sides, which a preview filling a narrower window cuts away.
  int x0 = width / 6;
  const int y0 = static_cast<int>(height * kDigitsTop);
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') continue;
    const int d = *p - '0';
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c)
        if (kDigits[d][r] & (4 >> c))
          fill(x0 + c * scale, y0 + r * scale, x0 + (c + 1) * scale, y0 + (r + 1) * scale, 0xffffffu);
    x0 += 4 * scale;
  }
  const double seconds = static_cast<double>(frame) / kFramesPerSecond;
  const int bar = static_cast<int>(std::fmod(seconds, kSweepSeconds) / kSweepSeconds * width);
  fill(bar, static_cast<int>(height * kBarTop), bar + width / 40 + 1, static_cast<int>(height * kBarBottom), 0xffffffu);
}

// The parts that stay: the colour bars and the dark ground.
template <class Fill>
void drawStill(Fill&& fill, int width, int height) {
  const int barsBottom = static_cast<int>(height * kBarsBottom);
  for (int i = 0; i < 8; ++i) fill(i * width / 8, 0, (i + 1) * width / 8, barsBottom, kBars[i]);
  fill(0, barsBottom, width, height, 0x202020u);
}

// A fill into `pixels` (`channels` bytes a pixel, 3 or 4, rows without padding) of a picture
// `width` × `height` that is stored turned by `rotation` degrees counter-clockwise from upright
// (0, 90, 180 or 270): the rectangles are given upright. Alpha, when there is one, is opaque.
struct TurnedFill {
  std::vector<uint8_t>& pixels;
  int width, height, channels, rotation;  // the upright size
  void operator()(int x0, int y0, int x1, int y1, uint32_t c) const {
    const bool sideways = rotation == 90 || rotation == 270;
    const int storedW = sideways ? height : width;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        int sx = x, sy = y;
        if (rotation == 90) sx = y, sy = width - 1 - x;
        if (rotation == 180) sx = width - 1 - x, sy = height - 1 - y;
        if (rotation == 270) sx = height - 1 - y, sy = x;
        uint8_t* p = &pixels[(static_cast<size_t>(sy) * static_cast<size_t>(storedW) + static_cast<size_t>(sx)) *
                             static_cast<size_t>(channels)];
        p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        if (channels == 4) p[3] = 0xff;
      }
  }
};

// Draws frame `frame` upright into `pixels` (`channels` bytes a pixel, 3 or 4, rows without
// padding).
inline void draw(std::vector<uint8_t>& pixels, int width, int height, int channels, int64_t frame) {
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels));
  TurnedFill fill{pixels, width, height, channels, 0};
  drawStill(fill, width, height);
  drawMoving(fill, width, height, frame);
}

// The row through the middle of the counter cells of an upright picture `height` high.
inline int counterRow(int height) { return static_cast<int>(height * (kCellsTop + kCellsBottom) / 2); }

// Reads the counter back along row `y` of an upright picture (RGBA or RGB) that holds the band's
// whole width: the middle of each cell, bright or dark.
inline uint32_t readCounter(const uint8_t* pixels, int width, int height, int channels, int y) {
  uint32_t number = 0;
  if (y < 0 || y >= height) return 0;
  for (int bit = 0; bit < kCounterBits; ++bit) {
    const int x = (2 * bit + 1) * width / (2 * kCounterBits);
    const uint8_t* p = pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                                    static_cast<size_t>(channels);
    const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    number = (number << 1) | (luma > 128 ? 1u : 0u);
  }
  return number;
}

}  // namespace media::camera_pattern
