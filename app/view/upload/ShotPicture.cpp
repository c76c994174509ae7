#include "view/upload/ShotPicture.h"

#include "lib/DataCenter/MD5AdditionTolve.h"

#include "platform/foundation/Clock.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace shot_picture {

ui::ImageRef fittedToWidth(const ui::ImageRef& image) {
  if (!image || image->isEmpty()) return nullptr;
  const int width = image->pixelWidth(), height = image->pixelHeight();
  if (width <= kMaxWidth) return image;
  const auto& rgba = image->rgba();
  if (rgba.empty()) return nullptr;
  const int scaledHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * kMaxWidth / width)));
  std::vector<uint8_t> out(static_cast<size_t>(kMaxWidth) * static_cast<size_t>(scaledHeight) * 4);
  if (!stbir_resize_uint8(rgba.data(), width, height, 0, out.data(), kMaxWidth, scaledHeight, 0, 4)) return nullptr;
  return ui::Image::withPixels(kMaxWidth, scaledHeight, std::move(out), 1, image->name());
}

int64_t uniqueMicroseconds() {
  static int64_t last = 0;
  int64_t now = static_cast<int64_t>(foundation::Clock::current().now() * 1'000'000);
  if (now <= last) now = last + 1;
  last = now;
  return now;
}

std::string newFileName() { return stringFromMD5(std::to_string(uniqueMicroseconds())).value_or("") + ".jpg"; }

}  // namespace shot_picture
