#pragma once

#include "platform/foundation/WeakRef.h"
#include "platform/ui/Image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ui {

// Fetches pictures by address for the application's views that show remote pictures, with request headers and
// an in-memory cache. The fetch itself is pluggable: the network layer (or a test) installs one;
// without it the loader falls back to the image fetcher of the image views (RemoteImage.h), and
// without that nothing is fetched. Every load answers exactly once, on the main loop: the picture,
// or null when it could not be had.
class ImageLoader {
 public:
  using Headers = std::map<std::string, std::string>;
  using Done = std::function<void(ImageRef)>;
  using Fetch = std::function<void(const std::string& url, const Headers& headers, Done done)>;

  static ImageLoader& shared();

  void setFetch(Fetch fetch) { fetch_ = std::move(fetch); }
  bool hasFetch() const { return bool(fetch_); }
  void load(const std::string& url, const Headers& headers, Done done);
  ImageRef cachedImage(const std::string& url) const;
  void clearCache() { cache_.clear(); }
  // What the cached pictures take, decoded (four bytes a pixel).
  int64_t cachedBytes() const;
  // Fetches started (cache hits do not count).
  size_t fetchCountForTesting() const { return fetches_; }

 private:
  Fetch fetch_;
  std::map<std::string, ImageRef> cache_;
  size_t fetches_ = 0;
  // An answer that comes after the loader ended is dropped: the application that asked has ended.
  foundation::AliveToken<ImageLoader> alive_{this};
};

}  // namespace ui
