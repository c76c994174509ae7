/*
 * Builds new pictures from the decoded RGBA bytes of an existing one: a Gaussian blur at the same
 * size, or a redraw at another size. Both turn away an empty picture, then compare the byte count
 * with width × height × 4 before indexing, because a picture that no longer decodes still reports
 * its size. The result keeps the source's name. The resize library's body is compiled here, so no
 * other source of the program may define its implementation macro.
 */
#include "platform/ui/ImageFilter.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui {

ImageRef gaussianBlur(const Image& image, double radius) {
  if (image.isEmpty()) return nullptr;
  const int w = image.pixelWidth(), h = image.pixelHeight();
  const std::vector<uint8_t>& source = image.rgba();
  if (source.size() != static_cast<size_t>(w) * h * 4) return nullptr;
  // The negated test also sends a NaN radius here, where the copy is returned unblurred.
  if (!(radius > 0)) return Image::withPixels(w, h, source, image.scale(), image.name());
  // Three standard deviations hold all but a thousandth of the weight.
  const int reach = std::max(1, static_cast<int>(std::ceil(3 * radius)));
  // A radius of 2 reaches 6 pixels each way, giving 13 weights with the centre at index 6.
  std::vector<float> kernel(static_cast<size_t>(2 * reach + 1));
  float sum = 0;
  for (int i = -reach; i <= reach; ++i)
    sum += kernel[static_cast<size_t>(i + reach)] = std::exp(-(i * i) / (2 * radius * radius));
  // With weights that add up to 1, an area of one colour keeps its value.
  for (float& k : kernel) k /= sum;
  std::vector<float> across(source.size()), out(source.size());
  // A Gaussian splits into a row pass and a column pass, so each channel costs 2 × (2 × reach + 1)
  // reads instead of that width squared.
  auto pass = [&](const auto& read, std::vector<float>& write, bool horizontal) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          float v = 0;
          for (int i = -reach; i <= reach; ++i) {
            const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
            const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
            v += kernel[static_cast<size_t>(i + reach)] * read((static_cast<size_t>(sy) * w + sx) * 4 + c);
          }
          write[(static_cast<size_t>(y) * w + x) * 4 + c] = v;
        }
  };
  // The row pass stays in floats so that rounding happens once, after the column pass.
  pass([&](size_t i) { return static_cast<float>(source[i]); }, across, true);
  pass([&](size_t i) { return across[i]; }, out, false);
  std::vector<uint8_t> pixels(out.size());
  for (size_t i = 0; i < out.size(); ++i) pixels[i] = static_cast<uint8_t>(std::clamp(std::lround(out[i]), 0L, 255L));
  return Image::withPixels(w, h, std::move(pixels), image.scale(), image.name());
}

ImageRef scaledImage(const Image& image, int pixelWidth, int pixelHeight) {
  if (image.isEmpty()) return nullptr;
  const int w = image.pixelWidth(), h = image.pixelHeight();
  const std::vector<uint8_t>& source = image.rgba();
  if (source.size() != static_cast<size_t>(w) * h * 4) return nullptr;
  pixelWidth = std::max(1, pixelWidth);
  pixelHeight = std::max(1, pixelHeight);
  std::vector<uint8_t> out(static_cast<size_t>(pixelWidth) * static_cast<size_t>(pixelHeight) * 4);
  // A stride of 0 means rows without padding, and a result of 0 means the resize failed.
  if (!stbir_resize_uint8(source.data(), w, h, 0, out.data(), pixelWidth, pixelHeight, 0, 4)) return nullptr;
  return Image::withPixels(pixelWidth, pixelHeight, std::move(out), 1, image.name());
}

}  // namespace ui
