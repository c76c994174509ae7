#pragma once

#include "platform/foundation/Json.h"

#include <memory>
#include <string>

class LiveModel;

// What the now-playing strip says: an on-demand item or a radio station (by its ids, title and
// path), or the replay of a radio programme (by the programme, its station and the HF flag).
struct NowPlayingStripContent {
  std::string catId, contentId, title, fullPath;
  bool isLive = false;
  Json dict;
  std::shared_ptr<LiveModel> liveModel;
  bool HF = false;
};

// The now-playing strip as the audio service hosts it; the screen side draws it (AudioTopGlobalView)
// and reads the service's player for what it shows.
class NowPlayingStrip {
 public:
  virtual ~NowPlayingStrip() = default;
  virtual void show() = 0;
  virtual void dismiss() = 0;
  // Goes at the application's end, without the dismissal's slide and report: what keeps it on
  // screen lets go of it, so that it is not kept by what it keeps.
  virtual void close() = 0;
};
