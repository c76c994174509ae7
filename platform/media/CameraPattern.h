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

// Draws frame `frame` upright into `pixels` (`channels` bytes a pixel, 3 or 4, rows without
// padding); alpha, when there is one, is opaque.
inline void draw(std::vector<uint8_t>& pixels, int width, int height, int channels, int64_t frame) {
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels));
  auto put = [&](int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                         static_cast<size_t>(channels)];
    p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    if (channels == 4) p[3] = 0xff;
  };
  auto fill = [&](int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) put(x, y, c);
  };
  const int barsBottom = static_cast<int>(height * kBarsBottom);
  for (int i = 0; i < 8; ++i) fill(i * width / 8, 0, (i + 1) * width / 8, barsBottom, kBars[i]);
  fill(0, barsBottom, width, height, 0x202020);
  // The counter cells.
  const auto number = static_cast<uint32_t>(frame) & ((1u << kCounterBits) - 1);
  const int cellsTop = static_cast<int>(height * kCellsTop), cellsBottom = static_cast<int>(height * kCellsBottom);
  for (int bit = 0; bit < kCounterBits; ++bit) {
    const bool on = (number >> (kCounterBits - 1 - bit)) & 1u;
    fill(bit * width / kCounterBits, cellsTop, (bit + 1) * width / kCounterBits, cellsBottom, on ? 0xffffff : 0x000000);
  }
  // The same number in digits.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(frame));
  const int scale = std::max(2, height / 80);
  int x0 = scale * 2;
  const int y0 = static_cast<int>(height * kDigitsTop);
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') continue;
    const int d = *p - '0';
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c)
        if (kDigits[d][r] & (4 >> c)) fill(x0 + c * scale, y0 + r * scale, x0 + (c + 1) * scale, y0 + (r + 1) * scale, 0xffffff);
    x0 += 4 * scale;
  }
  // The moving bar.
  const double seconds = static_cast<double>(frame) / kFramesPerSecond;
  const int bar = static_cast<int>(std::fmod(seconds, kSweepSeconds) / kSweepSeconds * width);
  fill(bar, static_cast<int>(height * kBarTop), bar + width / 40 + 1, static_cast<int>(height * kBarBottom), 0xffffff);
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
