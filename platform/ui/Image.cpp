/*
 * Makes pictures from bundle names, files, encoded bytes or raw pixels, and writes them out as PNG
 * or JPEG. Encoded pictures have just their header read at first; rgba() decodes them when the
 * pixels are first needed and keeps the result. Pictures made from pixels fill the same buffer at
 * once and mark it as decoded. Lookups by name go through a shared cache guarded by a mutex, which
 * also remembers names that were not found.
 */
#include "platform/ui/Image.h"

#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <map>
#include <utility>

namespace ui {

namespace {
// The pictures of the bundle by the name they were asked for, each made once; any thread may ask.
class NamedImageCache {
 public:
  // Null means the name has not been asked for yet; a name without a picture is found as an empty
  // image.
  ImageRef find(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = images_.find(name);
    return it != images_.end() ? it->second : nullptr;
  }
  void insert(const std::string& name, ImageRef image) {
    std::lock_guard lock(mutex_);
    images_[name] = std::move(image);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    images_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, ImageRef> images_;
};

NamedImageCache& namedImages() {
  static NamedImageCache* cache = new NamedImageCache;  // lives for the process, as pictures may
  return *cache;
}

double scaleOfFileName(const std::string& path) {
  // A file name without a mark counts as scale 1.
  if (path.find("@3x") != std::string::npos) return 3;
  if (path.find("@2x") != std::string::npos) return 2;
  return 1;
}

void appendWriter(void* context, void* data, int size) {
  // The encoder may deliver its output in several pieces, so each one is added to the string
  // passed as context.
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

ImageRef Image::named(const std::string& name) {
  if (auto cached = namedImages().find(name)) return cached;
  std::string base = name, ext = "png";
  if (auto dot = name.rfind('.');
      dot != std::string::npos && name.find('/', dot) == std::string::npos && name.size() - dot <= 5) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  double screenScale = device::Device::current().screen().scale;
  std::vector<std::string> candidates;
  if (screenScale >= 3)
    candidates = {base + "@3x." + ext, base + "@2x." + ext, base + "." + ext};
  else if (screenScale >= 2)
    candidates = {base + "@2x." + ext, base + "." + ext, base + "@3x." + ext};
  else
    candidates = {base + "." + ext, base + "@2x." + ext};
  ImageRef image;
  // A name containing ".." is not looked up, since it could lead out of the resources folder; it
  // gets the empty image.
  if (name.find("..") == std::string::npos) {
    for (const auto& candidate : candidates) {
      std::string path = foundation::paths::resources() + "/" + candidate;
      // A file that exists but cannot be read as a picture does not end the search; the next place
      // is tried.
      if (foundation::paths::exists(path) && (image = withContentsOfFile(path))) break;
      // The application's own pictures are drawn by the build, beside the resources.
      std::string drawn = foundation::paths::generatedCounterpart(path);
      if (!drawn.empty() && foundation::paths::exists(drawn) && (image = withContentsOfFile(drawn))) break;
    }
  }
  if (!image) {
    // Logged once per name (the empty image is cached): a screen asks for a picture nobody made.
    foundation::log::info("missing picture: " + name);
    image = std::make_shared<Image>();
  }
  // Replaces the file name set by withContentsOfFile() with the name asked for. That name is also
  // the cache key, so "icon" and "icon.png" are separate entries.
  image->name_ = name;
  namedImages().insert(name, image);
  return image;
}

ImageRef Image::withContentsOfFile(const std::string& path, std::string* problem) {
  std::string bytes;
  // Returns null so that each failure can be reported and returned in one statement; problem is
  // left untouched on success.
  auto say = [problem](std::string text) {
    if (problem) *problem = std::move(text);
    return nullptr;
  };
  switch (foundation::paths::readRegularFile(path, bytes, kMaxFileBytes)) {
    case foundation::paths::ReadProblem::None: break;
    case foundation::paths::ReadProblem::Missing: return say(path + " is missing or cannot be read");
    case foundation::paths::ReadProblem::NotAFile: return say(path + " is no file (a folder, a device or a pipe)");
    case foundation::paths::ReadProblem::TooLarge:
      return say(path + " is larger than any picture (" + std::to_string(kMaxFileBytes >> 20) + " MB at most)");
  }
  auto image = withData(std::move(bytes), scaleOfFileName(path));
  if (!image) return say(path + " is not a picture");
  image->path_ = path;
  auto slash = path.rfind('/');
  image->name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  return image;
}

ImageRef Image::withData(std::string bytes, double scale) {
  int w = 0, h = 0, channels = 0;
  // Reads the size from the header without decoding the pixels.
  if (bytes.empty() || !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                              static_cast<int>(bytes.size()), &w, &h, &channels))
    return nullptr;
  // Multiplied in 64 bits: 50000 × 50000 is 2.5 billion, more than a 32-bit int holds.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPixelCount) {
    foundation::log::error("a picture of " + std::to_string(w) + "×" + std::to_string(h) +
                           " pixels is larger than the " + std::to_string(kMaxPixelCount) +
                           " pixels decoded; it is refused");
    return nullptr;
  }
  auto image = std::make_shared<Image>();
  image->data_ = std::move(bytes);
  image->pixelWidth_ = w;
  image->pixelHeight_ = h;
  image->scale_ = scale > 0 ? scale : 1;
  return image;
}

ImageRef Image::filled(int pixelWidth, int pixelHeight, uint32_t rgba, double scale) {
  auto image = std::make_shared<Image>();
  image->pixelWidth_ = std::max(pixelWidth, 0);
  image->pixelHeight_ = std::max(pixelHeight, 0);
  image->scale_ = scale > 0 ? scale : 1;
  // Filling the pixels inside call_once uses up decoded_, so rgba() later finds the work done and
  // returns them.
  std::call_once(image->decoded_, [&] {
    image->rgba_.resize(static_cast<size_t>(image->pixelWidth_) * image->pixelHeight_ * 4);
    for (size_t i = 0; i < image->rgba_.size(); i += 4) {
      // The colour is packed with red in the highest byte: 0xFF000080 gives 255, 0, 0, 128.
      image->rgba_[i] = (rgba >> 24) & 0xFF;
      image->rgba_[i + 1] = (rgba >> 16) & 0xFF;
      image->rgba_[i + 2] = (rgba >> 8) & 0xFF;
      image->rgba_[i + 3] = rgba & 0xFF;
    }
  });
  return image;
}

ImageRef Image::placeholder(std::string name, Size size, double scale) {
  auto image = std::make_shared<Image>();
  image->name_ = std::move(name);
  image->scale_ = scale > 0 ? scale : 1;
  // The size is given in points and cut to whole pixels: width 10.4 at scale 2 gives 20. No pixels
  // are made, so rgba() stays empty for a placeholder.
  image->pixelWidth_ = std::max(0, static_cast<int>(size.width * image->scale_));
  image->pixelHeight_ = std::max(0, static_cast<int>(size.height * image->scale_));
  return image;
}

ImageRef Image::withPixels(int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba, double scale, std::string name) {
  // The buffer must hold exactly four bytes per pixel: 2 × 3 needs 24, and any other length gives
  // null.
  if (pixelWidth < 0 || pixelHeight < 0 || rgba.size() != static_cast<size_t>(pixelWidth) * pixelHeight * 4)
    return nullptr;
  auto image = std::make_shared<Image>();
  image->name_ = std::move(name);
  image->pixelWidth_ = pixelWidth;
  image->pixelHeight_ = pixelHeight;
  image->scale_ = scale > 0 ? scale : 1;
  std::call_once(image->decoded_, [&] { image->rgba_ = std::move(rgba); });
  return image;
}

ImageRef Image::resizableImageWithCapInsets(EdgeInsets capInsets) const {
  // Built field by field, as the once_flag cannot be copied; the new picture therefore decodes its
  // bytes for itself when asked.
  auto image = std::make_shared<Image>();
  image->name_ = name_;
  image->path_ = path_;
  image->data_ = data_;
  image->pixelWidth_ = pixelWidth_;
  image->pixelHeight_ = pixelHeight_;
  image->scale_ = scale_;
  image->capInsets_ = capInsets;
  // Pictures made from pixels have no bytes to decode again: they carry their pixels over.
  if (data_.empty()) std::call_once(image->decoded_, [&] { image->rgba_ = rgba(); });
  return image;
}

// Pictures still held elsewhere live on; the next named() call loads afresh and logs a missing
// name again.
void Image::clearCache() { namedImages().clear(); }

const std::vector<uint8_t>& Image::rgba() const {
  // Threads that ask at the same time wait for one decode. A failed decode is not tried again:
  // rgba_ then stays empty, which callers must expect.
  std::call_once(decoded_, [this] {
    if (data_.empty()) return;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the result is RGBA.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(data_.data()),
                                            static_cast<int>(data_.size()), &w, &h, &channels, 4);
    if (!pixels) return;
    // Kept only if the size matches the header's, so that rgba_ is either empty or exactly width ×
    // height × 4 bytes.
    if (w == pixelWidth_ && h == pixelHeight_) rgba_.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
  });
  return rgba_;
}

std::string Image::pngData() const {
  const auto& pixels = rgba();
  std::string out;
  // Without pixels the result is an empty string, and the encoder is not called.
  if (pixels.empty()) return out;
  // The last argument is the length of a row in bytes, with no padding between rows.
  stbi_write_png_to_func(appendWriter, &out, pixelWidth_, pixelHeight_, 4, pixels.data(), pixelWidth_ * 4);
  return out;
}

std::string Image::jpegData(double quality) const {
  const auto& pixels = rgba();
  std::string out;
  if (pixels.empty()) return out;
  // Quality 0 to 1 becomes a whole number up to 100, and values outside are clamped; 0 is raised
  // to 1 below, the lowest quality the encoder takes.
  int q = static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100);
  // JPEG has no alpha, so the fourth channel is ignored and transparency is lost.
  stbi_write_jpg_to_func(appendWriter, &out, pixelWidth_, pixelHeight_, 4, pixels.data(), std::max(q, 1));
  return out;
}

}  // namespace ui
