// Finds the encoding side of the media library the same way the player finds its back end: the
// library is loaded on the first recording or join, not at every start.
#include "platform/media/VideoCodec.h"

#include "platform/foundation/LibraryLoader.h"

namespace media {

VideoCodec* videoCodec() {
  // The codec is made once, with its entry.
  static VideoCodec* codec = [] {
    foundation::LibraryEntry<VideoCodec* (*)()> entry("libtvapp_media.so", "tvapp_media_video_codec",
                                                      "the media encoding library");
    auto make = entry.get();
    return make ? (*make)() : nullptr;
  }();
  return codec;
}

}  // namespace media
