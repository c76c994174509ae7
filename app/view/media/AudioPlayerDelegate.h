#pragma once

// Optional listener of the article's inline audio player.
class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  // YES when the pause control is shown (playing), NO when the play control is shown.
  virtual void audioPlayingChange(bool playing) {}
  // YES when the item is ready, NO while it loads or after it failed.
  virtual void audioIsCompleteLoading(bool complete) {}
  // The position in seconds, on every time update.
  virtual void audioPlayTimeUpdate(double seconds) {}
};
