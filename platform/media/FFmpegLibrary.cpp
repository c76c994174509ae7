// Part of the platform library: finds the FFmpeg back end, which is a library of its own
// (libtvapp_media.so) that the program loads when the first item plays with it. The decoding
// libraries and everything they pull in would otherwise be loaded at every start.
#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/ItemSource.h"
#include "platform/media/MediaErrorText.h"

namespace media {

namespace {

constexpr const char* kLibraryName = "libtvapp_media.so";
constexpr const char* kEntryName = "tvapp_media_make_ffmpeg_source";
constexpr const char* kSoundEntryName = "tvapp_media_decode_sound";
constexpr const char* kWhat = "the media decoding library";
using Entry = ItemSource* (*)(const std::weak_ptr<PlayerItem>*, const char*);
using SoundEntry = foundation::Result<std::vector<float>> (*)(const char*);

// Without the library every item fails at open, readably; the loader has logged why.
class UnavailableSource final : public ItemSource {
 public:
  explicit UnavailableSource(std::weak_ptr<PlayerItem> item) : item_(std::move(item)) {}
  void start(double) override {
    foundation::RunLoop::main().post([item = item_] {
      if (auto i = item.lock())
        ItemFeed::failed(*i, Error{"AVFoundationErrorDomain", -11800, error_text::kCannotOpen, error_text::kNoDecoder});
    });
  }
  void setRate(double) override {}
  void seek(double, std::function<void(bool)> done) override { done(false); }
  double position() const override { return 0; }

 private:
  std::weak_ptr<PlayerItem> item_;
};

}  // namespace

std::unique_ptr<ItemSource> makeFFmpegSource(std::weak_ptr<PlayerItem> item, const std::string& url) {
  static foundation::LibraryEntry<Entry> entry(kLibraryName, kEntryName, kWhat);
  if (auto make = entry.get())
    if (ItemSource* source = (*make)(&item, url.c_str())) return std::unique_ptr<ItemSource>(source);
  foundation::log::error("media: " + std::string(kWhat) + " cannot be loaded; nothing plays");
  return std::make_unique<UnavailableSource>(std::move(item));
}

foundation::Result<std::vector<float>> decodeSoundFile(const std::string& path) {
  static foundation::LibraryEntry<SoundEntry> entry(kLibraryName, kSoundEntryName, kWhat);
  auto decode = entry.get();
  if (!decode) return foundation::Error{"the media decoding library cannot be loaded"};
  return (*decode)(path.c_str());
}

}  // namespace media
