#pragma once

#include "platform/media/Player.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The inside of the player: what a back end implements for one item, and how it reports back.
namespace media {

// What a back end found when an item became ready.
struct ReadyInfo {
  Time duration = Time::invalid();  // Time::indefinite() for live
  bool seekable = false;
  int width = 0;  // 0: no video
  int height = 0;
  std::vector<MetadataItem> metadata;
};

// One item's playback in a back end. Made when the item becomes a player's current item, dropped
// when it stops being one (or the player goes). Called on the main thread only.
class ItemSource {
 public:
  virtual ~ItemSource() = default;
  // Starts loading; results come through ItemFeed on later turns of the main loop.
  virtual void start(double fromSeconds) = 0;
  // 0: hold; otherwise play on once ready.
  virtual void setRate(double rate) = 0;
  virtual void seek(double seconds, std::function<void(bool finished)> done) = 0;
  // The player's volume, 0…1, for what is heard of the item.
  virtual void setVolume(float volume) {}
  // Seconds on the item's time line now (may be negative for live edges).
  virtual double position() const = 0;
};

// How back ends change an item (main thread): each call updates the item and tells its observers.
class ItemFeed {
 public:
  static void ready(PlayerItem& item, const ReadyInfo& info);
  static void failed(PlayerItem& item, const Error& error);
  static void ranges(PlayerItem& item, std::vector<TimeRange> ranges);
  static void buffer(PlayerItem& item, bool empty, bool likelyToKeepUp, bool full);
  static void stalled(PlayerItem& item);
  static void ended(PlayerItem& item);
  static void frame(PlayerItem& item, VideoFrameRef frame);
};

// Whether the back end can open such an address at all (answered at once).
bool backendCanOpen(BackendKind kind, const std::string& url);
std::unique_ptr<ItemSource> makeClockSource(std::weak_ptr<PlayerItem> item, const std::string& url);
std::unique_ptr<ItemSource> makeFFmpegSource(std::weak_ptr<PlayerItem> item, const std::string& url);

}  // namespace media
