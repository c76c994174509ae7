#include "platform/ui/ImageLoader.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/ui/RemoteImage.h"

namespace ui {

ImageLoader& ImageLoader::shared() { return foundation::ServiceHost::current().service<ImageLoader>(); }

int64_t ImageLoader::cachedBytes() const {
  int64_t total = 0;
  for (const auto& [url, image] : cache_)
    if (image) total += static_cast<int64_t>(image->pixelWidth()) * image->pixelHeight() * 4;
  return total;
}

ImageRef ImageLoader::cachedImage(const std::string& url) const {
  auto it = cache_.find(url);
  return it == cache_.end() ? nullptr : it->second;
}

void ImageLoader::load(const std::string& url, const Headers& headers, Done done) {
  auto& loop = foundation::RunLoop::main();
  if (auto hit = cachedImage(url)) {
    loop.post([done = std::move(done), hit] {
      if (done) done(hit);
    });
    return;
  }
  Fetch fetch = fetch_;
  if (!fetch && imageFetcher()) {
    auto plain = imageFetcher();
    fetch = [plain](const std::string& u, const Headers&, Done d) { plain(u, std::move(d)); };
  }
  if (url.empty() || !fetch) {
    loop.post([done = std::move(done)] {
      if (done) done(nullptr);
    });
    return;
  }
  ++fetches_;
  // The fetch may answer on any thread, more than once or not at all on a broken transport; the
  // caller hears exactly once, on the main loop, and only the first answer counts.
  auto answered = std::make_shared<bool>(false);
  auto shared = std::make_shared<Done>(std::move(done));
  fetch(url, headers, [url, answered, shared, alive = alive_.ref(), poster = loop.poster()](ImageRef image) {
    poster.post([url, answered, shared, image, alive] {
      auto* self = alive.get();
      if (*answered || !self) return;
      *answered = true;
      if (image && !image->isEmpty()) self->cache_[url] = image;
      if (*shared) (*shared)(image && !image->isEmpty() ? image : nullptr);
    });
  });
}

}  // namespace ui
