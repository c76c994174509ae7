#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

// A picture: its name, where it came from, its pixel size and scale. Pixels are decoded (stb) on
// first use. A named image whose resource is missing is an empty image that keeps its name, so a
// screen built from names can still be inspected.
class Image {
 public:
  // The cached named-image lookup among the application's resources: "<name>@3x.png",
  // "<name>@2x.png" or "<name>.png" by the screen's scale (an extension in the name is kept).
  static std::shared_ptr<Image> named(const std::string& name);
  // Reads a file without caching; null when it is missing or not a picture. Only a regular file
  // of at most kMaxFileBytes is read (a device or a pipe may never end); `problem`, when given,
  // gets the reason in a sentence.
  static std::shared_ptr<Image> withContentsOfFile(const std::string& path, std::string* problem = nullptr);
  // The largest picture decoded, in pixels: a camera picture fits, while a small file that claims
  // tens of thousands of pixels a side (a 249 KB PNG can decode to 256 MB) is refused.
  static constexpr int64_t kMaxPixelCount = 24'000'000;
  // The largest picture file read: the largest picture stored without compression (four bytes a
  // pixel) and room for its header.
  static constexpr size_t kMaxFileBytes = static_cast<size_t>(kMaxPixelCount) * 4 + (1 << 20);
  // Decodes picture bytes (PNG, JPEG, GIF …); null when they are not a picture or are larger than
  // kMaxPixelCount (logged; the size is read from the header, nothing is decoded). The picture
  // keeps the bytes: a caller that has no more use for them moves them in.
  static std::shared_ptr<Image> withData(std::string bytes, double scale = 1);
  // A picture of the given pixel size filled with one colour (RGBA), for tests and placeholders.
  static std::shared_ptr<Image> filled(int pixelWidth, int pixelHeight, uint32_t rgba, double scale = 1);
  // A picture known by name and size only, without pixels: what the UI model keeps where the
  // platform would render (snapshots of views).
  static std::shared_ptr<Image> placeholder(std::string name, Size size, double scale = 1);
  // A picture of the given RGBA bytes, row by row (null when the byte count does not match).
  // The name is what the picture was made from, for the view-tree dump.
  static std::shared_ptr<Image> withPixels(int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba, double scale = 1,
                                           std::string name = {});
  // The same picture with cap insets: drawn larger, its middle stretches and the caps stay.
  std::shared_ptr<Image> resizableImageWithCapInsets(EdgeInsets capInsets) const;
  EdgeInsets capInsets() const { return capInsets_; }
  static void clearCache();

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  bool isEmpty() const { return pixelWidth_ == 0 || pixelHeight_ == 0; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  double scale() const { return scale_; }
  Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
  // RGBA bytes, row by row; empty for an empty image or a file that no longer decodes.
  const std::vector<uint8_t>& rgba() const;
  // PNG bytes of the picture.
  std::string pngData() const;
  // JPEG bytes at a quality from 0 to 1.
  std::string jpegData(double quality) const;

 private:
  std::string name_, path_, data_;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  double scale_ = 1;
  EdgeInsets capInsets_;
  mutable std::once_flag decoded_;
  mutable std::vector<uint8_t> rgba_;
};

using ImageRef = std::shared_ptr<Image>;

}  // namespace ui
