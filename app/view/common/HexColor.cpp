/*
 * Turns six hexadecimal characters, or the random generator, into opaque colours with components
 * from 0 to 1.
 */
#include "view/common/HexColor.h"

#include "platform/foundation/Clock.h"

#include <cstdlib>

namespace {
double component(const std::string& text, size_t at) {
  if (text.size() < at + 2) return 0;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  int hi = digit(text[at]), lo = digit(text[at + 1]);
  if (hi < 0 || lo < 0) return 0;
  // The largest pair, "FF", is 15 * 16 + 15 = 255 and gives 1; "80" gives 128 / 255, about 0.5.
  return (hi * 16 + lo) / 255.0;
}
}  // namespace

ui::Color hexColor(const std::string& text) { return {component(text, 0), component(text, 2), component(text, 4), 1}; }

ui::Color randomColor() {
  static bool seeded = false;
  if (!seeded) {
    srandom(static_cast<unsigned>(foundation::now()));
    seeded = true;
  }
  // random() returns 0 to 2147483647, so the quotient covers 0 to 1, both included.
  double r = static_cast<double>(random()) / 2147483647;
  double g = static_cast<double>(random()) / 2147483647;
  double b = static_cast<double>(random()) / 2147483647;
  return {r, g, b, 1};
}
