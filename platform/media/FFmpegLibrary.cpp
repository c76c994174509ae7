// Part of the platform library: finds the FFmpeg back end, which is a library of its own
// (libtvapp_media.so) that the program loads when the first item plays with it. The decoding
// libraries and everything they pull in would otherwise be loaded at every start.
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ItemSource.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace media {

namespace {

constexpr const char* kLibraryName = "libtvapp_media.so";
constexpr const char* kEntryName = "tvapp_media_make_ffmpeg_source";
using Entry = ItemSource* (*)(const std::weak_ptr<PlayerItem>*, const char*);

std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A program that links the library (tests, tools) finds it loaded already under its name; the
// application loads it from its own folder.
Entry loadEntry(std::string& error) {
  for (const std::string& candidate : {std::string(kLibraryName), programFolder() + kLibraryName}) {
    void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* reason = ::dlerror();
      if (error.empty() && reason) error = reason;
      continue;
    }
    if (auto entry = reinterpret_cast<Entry>(::dlsym(library, kEntryName))) return entry;
    error = candidate + " has no " + kEntryName;
    ::dlclose(library);
  }
  return nullptr;
}

// Without the library every item fails at open, readably.
class UnavailableSource final : public ItemSource {
 public:
  UnavailableSource(std::weak_ptr<PlayerItem> item, std::string reason)
      : item_(std::move(item)), reason_(std::move(reason)) {}
  void start(double) override {
    foundation::RunLoop::main().post([item = item_, reason = reason_] {
      if (auto i = item.lock()) ItemFeed::failed(*i, Error{"AVFoundationErrorDomain", -11800, "Cannot Open", reason});
    });
  }
  void setRate(double) override {}
  void seek(double, std::function<void(bool)> done) override { done(false); }
  double position() const override { return 0; }

 private:
  std::weak_ptr<PlayerItem> item_;
  std::string reason_;
};

}  // namespace

std::unique_ptr<ItemSource> makeFFmpegSource(std::weak_ptr<PlayerItem> item, const std::string& url) {
  static std::once_flag once;
  static Entry entry = nullptr;
  static std::string error;
  std::call_once(once, [] {
    entry = loadEntry(error);
    if (!entry) foundation::log::error("the media decoding library cannot be loaded: " + error);
  });
  if (entry)
    if (ItemSource* source = entry(&item, url.c_str())) return std::unique_ptr<ItemSource>(source);
  return std::make_unique<UnavailableSource>(std::move(item), "The media decoding library cannot be loaded.");
}

}  // namespace media
