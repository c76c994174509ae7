// Finds the encoding side of the media library the same way the player finds its back end: the
// library is loaded on the first recording or join, not at every start.
#include "platform/media/VideoCodec.h"

#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Logger.h"

#include <mutex>

namespace media {

VideoCodec* videoCodec() {
  static std::once_flag once;
  static VideoCodec* codec = nullptr;
  std::call_once(once, [] {
    using Entry = VideoCodec* (*)();
    auto entry = foundation::loadLibrarySymbol("libtvapp_media.so", "tvapp_media_video_codec");
    if (entry) codec = reinterpret_cast<Entry>(*entry)();
    if (!codec) foundation::log::error("the media encoding library cannot be loaded: " + entry.error());
  });
  return codec;
}

}  // namespace media
