#pragma once

#include <memory>
#include <string>

namespace media {
struct Error;
}

// The audio page on screen listens to the audio service through this. The names tell which
// control the page is to show: onAudioPlay asks for the play control (the player is not playing),
// onAudioStop for the pause control (it plays, or is about to).
class AudioServiceDelegate {
 public:
  virtual ~AudioServiceDelegate() = default;
  virtual void onAudioPlay() = 0;
  // Part of the listener's protocol; the service never sends it.
  virtual void onAudioPasuse() = 0;
  virtual void onAudioStop() = 0;
  // The item failed (its error) or playback stalled (null).
  virtual void onAudioPlayError(const std::shared_ptr<const media::Error>& error) = 0;
  // Once per player, at the first buffered data: the length as text and in seconds.
  virtual void totalTime(const std::string& text, double seconds) {}
  // Every half second while an item of known length is ready: the position as text and seconds.
  virtual void onAudioPlayTimeUpdate(const std::string& text, double seconds) {}
};
