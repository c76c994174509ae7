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
    std::string error;
    using Entry = VideoCodec* (*)();
    auto entry =
        reinterpret_cast<Entry>(foundation::loadLibrarySymbol("libtvapp_media.so", "tvapp_media_video_codec", error));
    if (entry) codec = entry();
    if (!codec) foundation::log::error("the media encoding library cannot be loaded: " + error);
  });
  return codec;
}

}  // namespace media
