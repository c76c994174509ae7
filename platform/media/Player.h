#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The stream player: a player plays one item at a time; an item is made from an asset, which is
// made from an address. What the item finds out (status, duration, loaded ranges, buffer state,
// metadata, video frames) comes from a back end: the clock back end plays described media by the
// run loop's clock (tests), the FFmpeg back end opens what the address serves (the program).
//
// Everything here is used on the main thread. Back ends that work on threads of their own hand
// their results to the main queue as plain values.
namespace media {

class Player;
class PlayerItem;

// A point or length on a media time line: value / timescale seconds.
struct Time {
  static constexpr int32_t kDefaultTimescale = 1'000'000'000;
  enum Flags : uint32_t { kValid = 1, kIndefinite = 16 };

  int64_t value = 0;
  int32_t timescale = 0;
  uint32_t flags = 0;

  static Time make(int64_t value, int32_t timescale) { return Time{value, timescale, kValid}; }
  static Time withSeconds(double seconds, int32_t timescale = kDefaultTimescale);
  static Time zero() { return make(0, 1); }
  static Time invalid() { return Time{}; }
  // A length not known in advance (a live stream): value 0, timescale 0.
  static Time indefinite() { return Time{0, 0, kValid | kIndefinite}; }

  bool isValid() const { return (flags & kValid) != 0; }
  bool isIndefinite() const { return (flags & kIndefinite) != 0; }
  // Valid and of a known length.
  bool isNumeric() const { return isValid() && !isIndefinite() && timescale != 0; }
  // value / timescale as a double: not a number for the indefinite time (0 / 0).
  double seconds() const;
  // value / timescale in integers; 0 when the timescale is 0.
  int64_t wholeSeconds() const { return timescale == 0 ? 0 : value / timescale; }
};

struct TimeRange {
  Time start;
  Time duration;
  double startSeconds() const { return start.seconds(); }
  double durationSeconds() const { return duration.seconds(); }
  double endSeconds() const { return start.seconds() + duration.seconds(); }
};

// A failure as the player reports it: a readable description and the reason behind it.
struct Error {
  std::string domain = "AVFoundationErrorDomain";
  int64_t code = -11800;
  std::string localizedDescription;
  std::string localizedFailureReason;
};
using ErrorRef = std::shared_ptr<const Error>;

// Common metadata keys of every format.
inline constexpr const char* kMetadataCommonKeyArtist = "artist";
inline constexpr const char* kMetadataCommonKeyAlbumName = "albumName";
inline constexpr const char* kMetadataCommonKeyTitle = "title";
inline constexpr const char* kMetadataCommonKeyArtwork = "artwork";

// One common metadata entry: a text, or data (artwork: the picture file's bytes).
struct MetadataItem {
  std::string commonKey;
  std::optional<std::string> stringValue;
  std::optional<std::string> dataValue;
};

// One decoded video picture, RGBA, 4 bytes a pixel, rows without padding.
struct VideoFrame {
  int width = 0;
  int height = 0;
  double time = 0;  // seconds on the item's time line
  std::vector<uint8_t> rgba;
  // The pixel at (x, y) as 0xRRGGBBAA; 0 outside the picture.
  uint32_t pixel(int x, int y) const;
};
using VideoFrameRef = std::shared_ptr<const VideoFrame>;

// ---------------------------------------------------------------------------------------------
// Key-value observation.

enum ObservingOptions : unsigned {
  ObservingOptionNew = 1,
  ObservingOptionOld = 2,
  // The current value is delivered at once, synchronously, while the observation is registered.
  ObservingOptionInitial = 4,
};

// One observed change. `newValue` by key path: "status" the number 0/1/2, "rate" the rate,
// "currentItem" the item's address or null, "loadedTimeRanges" an array of [start, duration] in
// seconds, "playbackBufferEmpty" / "playbackLikelyToKeepUp" / "playbackBufferFull" a flag,
// "duration" seconds (null when not numeric).
struct Change {
  std::string keyPath;
  Json newValue;
  Json oldValue;
  bool isInitialForTesting = false;
};
using ObservationHandler = std::function<void(const Change&)>;

class Observation;
// Token of a key-value observation or a periodic time observer; removing it ends the observation.
using ObservationToken = std::shared_ptr<Observation>;

class Observable {
 public:
  virtual ~Observable();
  // Observes one key path. With ObservingOptionInitial the handler runs once before this returns.
  ObservationToken addObserver(const std::string& keyPath, unsigned options, ObservationHandler handler);
  // Removing twice, or a token of another object, is harmless.
  void removeObserver(const ObservationToken& token);
  size_t observerCount(const std::string& keyPath) const;

  // The current value of an observable key path (see Change), null for unknown keys.
  virtual Json valueForKeyPath(const std::string& keyPath) const = 0;

 protected:
  // Tells the observers of the key path its new value (after the object changed it).
  void didChangeValueForKey(const std::string& keyPath, const Json& oldValue);

 private:
  std::vector<ObservationToken> observations_;
};

// ---------------------------------------------------------------------------------------------
// Notifications, posted on the default centre with the item as `sender`.

inline constexpr const char* kPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* kPlayerItemPlaybackStalledNotification = "AVPlayerItemPlaybackStalledNotification";
inline constexpr const char* kPlayerItemFailedToPlayToEndTimeNotification =
    "AVPlayerItemFailedToPlayToEndTimeNotification";

// Observes one of the item notifications limited to one item (an observation for the current
// item); `owner` lets NotificationCenter::removeObserver(owner) drop it.
foundation::ObserverToken observeItemNotification(const std::string& name, const std::shared_ptr<PlayerItem>& item,
                                                  std::function<void(const foundation::Notification&)> handler,
                                                  const void* owner = nullptr);

// ---------------------------------------------------------------------------------------------
// Asset and item.

enum class KeyValueStatus { Unknown = 0, Loading = 1, Loaded = 2, Failed = 3, Cancelled = 4 };

class Asset : public std::enable_shared_from_this<Asset> {
 public:
  // An asset of an address, without options.
  static std::shared_ptr<Asset> assetWithURL(const std::string& url);

  // The address as given (absoluteString).
  const std::string& url() const { return url_; }
  const std::string& absoluteString() const { return url_; }

  // "playable" is answered at once (whether the back end can open such an address); other keys
  // are Loaded once an item of the asset has become ready, Failed when it failed.
  KeyValueStatus statusOfValueForKey(const std::string& key, ErrorRef* error = nullptr) const;
  bool isPlayable() const;

  // What the last item of this asset found (empty / invalid before it was ready).
  const std::vector<MetadataItem>& commonMetadata() const { return metadata_; }
  Time duration() const { return duration_; }

 private:
  friend class PlayerItem;
  friend class ItemFeed;
  explicit Asset(std::string url) : url_(std::move(url)) {}
  std::string url_;
  std::vector<MetadataItem> metadata_;
  Time duration_ = Time::invalid();
  bool loaded_ = false;
  ErrorRef loadError_;
};

enum class PlayerItemStatus : int { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

class ItemSource;

// One thing to play. It starts loading when it first becomes a player's current item.
class PlayerItem : public Observable, public std::enable_shared_from_this<PlayerItem> {
 public:
  static std::shared_ptr<PlayerItem> playerItemWithAsset(std::shared_ptr<Asset> asset);
  static std::shared_ptr<PlayerItem> playerItemWithURL(const std::string& url);
  ~PlayerItem() override;

  const std::shared_ptr<Asset>& asset() const { return asset_; }
  PlayerItemStatus status() const { return status_; }
  // The failure when the status is Failed.
  const ErrorRef& error() const { return error_; }
  // Invalid until ready; indefinite (value 0, timescale 0) for a live stream.
  Time duration() const;
  Time currentTime() const;
  const std::vector<TimeRange>& loadedTimeRanges() const { return loadedRanges_; }
  bool isPlaybackBufferEmptyForTesting() const { return bufferEmpty_; }
  bool isPlaybackLikelyToKeepUpForTesting() const { return likelyToKeepUp_; }
  // The picture size of the video (zero for audio only or before ready).
  ui::Size presentationSize() const { return presentationSize_; }
  // The picture on show at the current time; null before the first one or for audio only.
  const VideoFrameRef& currentFrame() const { return frame_; }
  // Whether the item can seek (a live stream cannot).
  bool canSeek() const { return seekable_; }

  Json valueForKeyPath(const std::string& keyPath) const override;

 private:
  friend class Player;
  friend class ItemFeed;
  explicit PlayerItem(std::shared_ptr<Asset> asset);

  std::shared_ptr<Asset> asset_;
  PlayerItemStatus status_ = PlayerItemStatus::Unknown;
  ErrorRef error_;
  Time duration_ = Time::invalid();
  std::vector<TimeRange> loadedRanges_;
  bool bufferEmpty_ = true;
  bool likelyToKeepUp_ = false;
  bool bufferFull_ = false;
  bool seekable_ = false;
  ui::Size presentationSize_;
  VideoFrameRef frame_;
  double lastPosition_ = 0;  // where the item was when its source last went away
  std::weak_ptr<Player> player_;
  std::unique_ptr<ItemSource> source_;
};

// ---------------------------------------------------------------------------------------------
// Player.

class Player : public Observable, public std::enable_shared_from_this<Player> {
 public:
  static std::shared_ptr<Player> playerWithURL(const std::string& url);
  // A player with the item (or none).
  static std::shared_ptr<Player> playerWithPlayerItem(std::shared_ptr<PlayerItem> item);
  ~Player() override;

  void play() { setRate(1.0); }
  void pause() { setRate(0.0); }
  // 0 paused; any other value plays (at normal speed).
  double rate() const { return rate_; }
  void setRate(double rate);
  float volume() const { return volume_; }
  void setVolume(float volume);

  const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
  // Replaces the current item (also with none). The rate is kept: a playing player plays the
  // new item once it is ready.
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item);

  Time currentTime() const;
  // Seeks the current item; the completion runs on the main queue with finished = true when the
  // seek was done, false when it was cancelled by another seek, an item change or a failure.
  void seekToTime(Time time, std::function<void(bool finished)> completion = {});

  // Calls `block` with the current time every `interval` while the player plays a ready item,
  // on the main queue. With an owner the observer ends by itself once the owner is gone.
  ObservationToken addPeriodicTimeObserverForInterval(Time interval, std::function<void(Time)> block);
  ObservationToken addPeriodicTimeObserverForInterval(Time interval, std::weak_ptr<const void> owner,
                                                      std::function<void(Time)> block);
  void removeTimeObserver(const ObservationToken& token);
  size_t timeObserverCountForTesting() const;

  Json valueForKeyPath(const std::string& keyPath) const override;

  // Used by the item feed: the current item ended or needs the periodic observers told.
  void itemDidPlayToEnd(PlayerItem* item);

 private:
  Player() = default;
  void attachSource();

  double rate_ = 0;
  float volume_ = 1.0f;
  std::shared_ptr<PlayerItem> item_;
  struct TimeObserver;
  std::vector<std::shared_ptr<TimeObserver>> timeObservers_;
};

// ---------------------------------------------------------------------------------------------
// Player layer: shows the current picture of a player in a view.

enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };
inline constexpr const char* kLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
inline constexpr const char* kLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
inline constexpr const char* kLayerVideoGravityResize = "AVLayerVideoGravityResize";

// The view that stands for a player layer in the view tree: the renderer draws its player's
// current picture into it. It takes no touches.
class PlayerLayerView : public ui::View {
 public:
  PlayerLayerView();
  const std::shared_ptr<Player>& player() const { return player_; }
  VideoGravity videoGravity() const { return gravity_; }
  // The picture to draw now; null when there is none.
  VideoFrameRef currentFrame() const;
  // Where the picture goes inside the bounds, after the gravity.
  ui::Rect videoRect() const;
  std::string className() const override { return "AVPlayerLayer"; }
  std::string dumpDetails() const override;
  View* hitTest(ui::Point, const ui::Event*) override { return nullptr; }

 private:
  friend class PlayerLayer;
  std::shared_ptr<Player> player_;
  VideoGravity gravity_ = VideoGravity::ResizeAspect;
};

// Several layers may show one player. Adding a layer to a view puts it above the view's current
// subviews; it can be moved to another view (full screen and back).
class PlayerLayer {
 public:
  static std::shared_ptr<PlayerLayer> playerLayerWithPlayer(std::shared_ptr<Player> player);

  const std::shared_ptr<Player>& player() const { return view_->player_; }
  void setPlayer(std::shared_ptr<Player> player) { view_->player_ = std::move(player); }
  VideoGravity videoGravity() const { return view_->gravity_; }
  void setVideoGravity(VideoGravity gravity) { view_->gravity_ = gravity; }
  ui::Rect frame() const { return view_->frame(); }
  void setFrame(const ui::Rect& frame) { view_->setFrame(frame); }
  bool isHidden() const { return view_->isHidden(); }
  void setHidden(bool hidden) { view_->setHidden(hidden); }

  // Adds the layer to the view's own layer (on top), leaving any other view it was in.
  void addToView(ui::View& view);
  void removeFromSuperlayer();
  ui::View* superview() const { return view_->superview(); }
  bool isReadyForDisplayForTesting() const { return view_->currentFrame() != nullptr; }
  VideoFrameRef currentFrame() const { return view_->currentFrame(); }
  const std::shared_ptr<PlayerLayerView>& view() const { return view_; }

 private:
  PlayerLayer();
  std::shared_ptr<PlayerLayerView> view_;
};

// ---------------------------------------------------------------------------------------------
// Back ends.

enum class BackendKind { Clock, FFmpeg };
// The back end new items open with (Clock until the program chooses), the current application
// object's.
void setBackend(BackendKind kind);
BackendKind backend();
// "clock" / "ffmpeg"; none for other names.
std::optional<BackendKind> backendNamed(const std::string& name);
const char* backendName(BackendKind kind);

}  // namespace media
