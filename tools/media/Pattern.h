#pragma once

// The test pattern of the sample media: eight colour bars over the top two thirds, a white bar
// moving left to right across a dark band below them (one sweep per 8 seconds), and the time code
// (seconds and hundredths) in the band. Tests look for the bar colours in decoded pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace pattern {

inline constexpr int kSegments = 4;             // the segments of one loop of the pattern
inline constexpr double kSegmentSeconds = 2.0;  // length of one segment
inline constexpr uint32_t kBars[8] = {0xffffff, 0xffff00, 0x00ffff, 0x00ff00, 0xff00ff, 0xff0000, 0x0000ff, 0x000000};

// The colour (0xRRGGBB) of the bar under x of a picture `width` wide.
inline uint32_t barColour(int x, int width) { return kBars[std::min(7, std::max(0, x * 8 / width))]; }

// 3×5 digits, one row of three bits each.
inline constexpr uint8_t kDigits[11][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                           {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2},
                                           {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 0, 0, 0, 2}};

// Draws the picture at time t (seconds) into rgb (3 bytes a pixel, rows without padding).
inline void draw(std::vector<uint8_t>& rgb, int width, int height, double t) {
  auto put = [&](int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    size_t i = (size_t(y) * width + x) * 3;
    rgb[i] = uint8_t(c >> 16), rgb[i + 1] = uint8_t(c >> 8), rgb[i + 2] = uint8_t(c);
  };
  int barsBottom = height * 2 / 3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) put(x, y, y < barsBottom ? barColour(x, width) : 0x202020);
  int bar = int(std::fmod(t, 8.0) / 8.0 * width);
  for (int y = barsBottom; y < barsBottom + 12; ++y)
    for (int x = bar; x < bar + 16; ++x) put(x, y, 0xffffff);
  char text[16];
  std::snprintf(text, sizeof text, "%05.2f", t);
  int scale = 4, x0 = 8, y0 = height - 5 * scale - 8;
  for (const char* p = text; *p; ++p) {
    int d = *p == '.' ? 10 : *p - '0';
    if (d < 0 || d > 10) continue;
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c)
        if (kDigits[d][r] & (4 >> c))
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) put(x0 + c * scale + dx, y0 + r * scale + dy, 0xffffff);
    x0 += 4 * scale;
  }
}

}  // namespace pattern
