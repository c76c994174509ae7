/*
 * Implements the path from an address to a picture: an Asset holds the address, a PlayerItem the
 * playback state, a Player the rate and the current item, and a PlayerLayer the view. When an item
 * becomes current, the player gives it a source from the chosen back end; the source's findings
 * enter through ItemFeed, which updates the item's fields and then tells its observers. Commands
 * go the other way, from the player to the item's source. An item has a source only while it is
 * some player's current item, and its last position is saved whenever a player lets it go.
 */
#include "platform/media/Player.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/media/ItemSource.h"
#include "platform/media/MediaErrorText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media {

// ---------------------------------------------------------------------------------------------
// Time and frames.

Time Time::withSeconds(double seconds, int32_t timescale) {
  // Rounds to the nearest tick: 1.5 seconds at the default timescale becomes 1,500,000,000 /
  // 1,000,000,000. Input that is not finite, or a timescale of zero or less, gives the invalid
  // time.
  if (!std::isfinite(seconds) || timescale <= 0) return invalid();
  double value = std::round(seconds * timescale);
  // Just below the largest int64_t (about 9.22e18), since converting a double outside the
  // integer's range is undefined. At the default timescale this allows about 9e9 seconds either
  // way.
  constexpr double kLimit = 9.0e18;
  if (value > kLimit || value < -kLimit) return invalid();
  return make(static_cast<int64_t>(value), timescale);
}

double Time::seconds() const {
  if (timescale == 0) {
    // 0 / 0 for the indefinite and the invalid time: not a number.
    return value == 0
               ? std::numeric_limits<double>::quiet_NaN()
               : (value > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
  }
  return static_cast<double>(value) / timescale;
}

uint32_t VideoFrame::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // The cast comes before the multiplication so that large pictures do not overflow int. With
  // width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  // Covers a buffer shorter than width and height promise.
  if (i + 3 >= rgba.size()) return 0;
  return (uint32_t(rgba[i]) << 24) | (uint32_t(rgba[i + 1]) << 16) | (uint32_t(rgba[i + 2]) << 8) | rgba[i + 3];
}

// ---------------------------------------------------------------------------------------------
// Observation.

class Observation {
 public:
  std::string keyPath;
  unsigned options = 0;
  ObservationHandler handler;
  // Cleared on removal. A delivery already under way works on its own copy of the list and checks
  // this flag, so a removed observer is not called any more.
  bool active = true;
  // Periodic time observers.
  foundation::TimerRef timer;
};

Observable::~Observable() {
  // Callers may still hold tokens, and a handler may release the last reference to this object
  // during a delivery; the flag then stops the remaining handlers.
  for (auto& o : observations_) o->active = false;
}

ObservationToken Observable::addObserver(const std::string& keyPath, unsigned options, ObservationHandler handler) {
  auto token = std::make_shared<Observation>();
  token->keyPath = keyPath;
  token->options = options;
  token->handler = std::move(handler);
  observations_.push_back(token);
  if ((options & ObservingOptionInitial) && token->handler) {
    // The initial change carries null as its old value, and only this handler receives it, not the
    // other observers of the key path.
    Change change{keyPath, valueForKeyPath(keyPath), nullptr, true};
    auto keep = token;  // the handler may remove the observation
    keep->handler(change);
  }
  return token;
}

void Observable::removeObserver(const ObservationToken& token) {
  if (!token) return;
  auto it = std::find(observations_.begin(), observations_.end(), token);
  if (it == observations_.end()) return;
  token->active = false;
  observations_.erase(it);
}

size_t Observable::observerCount(const std::string& keyPath) const {
  return std::count_if(observations_.begin(), observations_.end(),
                       [&](const ObservationToken& o) { return o->keyPath == keyPath; });
}

void Observable::didChangeValueForKey(const std::string& keyPath, const Json& oldValue) {
  // Handlers may add or remove observers, which would invalidate an iteration over observations_.
  // Working on a copy means that an observer added by a handler first hears of the next change.
  std::vector<ObservationToken> matching;
  for (auto& o : observations_)
    if (o->keyPath == keyPath) matching.push_back(o);
  if (matching.empty()) return;
  // The value is read once, here, so the caller must have stored the new value before calling. All
  // handlers of this round get the same Change, even if one of them alters the object again.
  Change change{keyPath, valueForKeyPath(keyPath), oldValue, false};
  for (auto& o : matching)
    if (o->active && o->handler) o->handler(change);
}

foundation::ObserverToken observeItemNotification(const std::string& name, const std::shared_ptr<PlayerItem>& item,
                                                  std::function<void(const foundation::Notification&)> handler,
                                                  const void* owner) {
  // The observation must not keep the item alive. Locking it before comparing the sender also
  // rules out a later item that happens to be allocated at the same address.
  std::weak_ptr<PlayerItem> weak = item;
  return foundation::NotificationCenter::defaultCenter().addObserver(
      name,
      [weak, handler = std::move(handler)](const foundation::Notification& n) {
        auto item = weak.lock();
        if (item && n.sender == item.get() && handler) handler(n);
      },
      owner);
}

// ---------------------------------------------------------------------------------------------
// Back end choice.

namespace {
// The choice is the application object's: each run (each test case) starts with the clock.
struct BackendChoice {
  BackendKind kind = BackendKind::Clock;
};
BackendKind& chosenBackend() { return foundation::ServiceHost::current().service<BackendChoice>().kind; }

Json rangesJson(const std::vector<TimeRange>& ranges) {
  Json out = Json::array();
  for (auto& r : ranges) out.push_back(Json::array({r.startSeconds(), r.durationSeconds()}));
  return out;
}

Json secondsOrNull(const Time& t) {
  // Invalid and indefinite times have no number of seconds, so observers see null instead of a
  // NaN.
  if (!t.isNumeric()) return nullptr;
  return t.seconds();
}
}  // namespace

void setBackend(BackendKind kind) { chosenBackend() = kind; }
BackendKind backend() { return chosenBackend(); }
std::optional<BackendKind> backendNamed(const std::string& name) {
  if (name == "clock") return BackendKind::Clock;
  if (name == "ffmpeg") return BackendKind::FFmpeg;
  return std::nullopt;
}
const char* backendName(BackendKind kind) { return kind == BackendKind::Clock ? "clock" : "ffmpeg"; }

// ---------------------------------------------------------------------------------------------
// Asset.

std::shared_ptr<Asset> Asset::assetWithURL(const std::string& url) { return std::shared_ptr<Asset>(new Asset(url)); }

// Only "playable" is treated by name; every other key gets the same answer, drawn from what the
// asset's items have reported. A recorded failure wins over an earlier success until
// ItemFeed::ready clears it. The error is written only together with Failed, so the caller's
// variable is otherwise left as it was.
KeyValueStatus Asset::statusOfValueForKey(const std::string& key, ErrorRef* error) const {
  if (key == "playable") {
    if (isPlayable()) return KeyValueStatus::Loaded;
    if (error)
      *error = std::make_shared<Error>(
          Error{"AVFoundationErrorDomain", -11828, error_text::kCannotOpen, error_text::kNotSupported});
    return KeyValueStatus::Failed;
  }
  if (loadError_) {
    if (error) *error = loadError_;
    return KeyValueStatus::Failed;
  }
  return loaded_ ? KeyValueStatus::Loaded : KeyValueStatus::Unknown;
}

bool Asset::isPlayable() const { return backendCanOpen(backend(), url_); }

// ---------------------------------------------------------------------------------------------
// Item.

PlayerItem::PlayerItem(std::shared_ptr<Asset> asset) : asset_(std::move(asset)) {}
// ItemSource is only forward declared in the header, so the unique_ptr's destruction has to be
// compiled here, where the full type is known. The source goes first, while the item's other
// members still exist.
PlayerItem::~PlayerItem() { source_.reset(); }

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithAsset(std::shared_ptr<Asset> asset) {
  // asset_ is dereferenced without a check throughout, so an item must have one even when the
  // caller passes null.
  if (!asset) asset = Asset::assetWithURL("");
  return std::shared_ptr<PlayerItem>(new PlayerItem(std::move(asset)));
}

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithURL(const std::string& url) {
  return playerItemWithAsset(Asset::assetWithURL(url));
}

// Depends on the status as well as the stored value: an item that was ready and then failed
// reports an invalid duration again.
Time PlayerItem::duration() const { return status_ == PlayerItemStatus::ReadyToPlay ? duration_ : Time::invalid(); }

Time PlayerItem::currentTime() const {
  // Without a source, the item answers with the position saved when its player let it go.
  double pos = source_ ? source_->position() : lastPosition_;
  return Time::withSeconds(pos);
}

Json PlayerItem::valueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "status") return static_cast<int>(status_);
  if (keyPath == "loadedTimeRanges") return rangesJson(loadedRanges_);
  if (keyPath == "playbackBufferEmpty") return bufferEmpty_;
  if (keyPath == "playbackLikelyToKeepUp") return likelyToKeepUp_;
  if (keyPath == "playbackBufferFull") return bufferFull_;
  if (keyPath == "duration") return secondsOrNull(duration());
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// What back ends report.

void ItemFeed::ready(PlayerItem& item, const ReadyInfo& info) {
  // Failed is final: later reports can neither make the item ready nor replace its first error.
  if (item.status_ == PlayerItemStatus::Failed) return;
  // Taken before anything changes, because duration() looks at the status; on the first report
  // this is null.
  Json oldDuration = item.valueForKeyPath("duration");
  item.duration_ = info.duration;
  item.seekable_ = info.seekable;
  item.presentationSize_ = ui::Size{double(info.width), double(info.height)};
  item.asset_->metadata_ = info.metadata;
  item.asset_->duration_ = info.duration;
  item.asset_->loaded_ = true;
  item.asset_->loadError_.reset();
  // An item that was current before keeps its status, so the ready report of its next source
  // refreshes the fields without telling the observers.
  if (item.status_ != PlayerItemStatus::ReadyToPlay) {
    // Has to precede the "duration" change, whose new value would still be null under the old
    // status. Duration observers are told before status observers, and by then all the fields
    // above are filled.
    item.status_ = PlayerItemStatus::ReadyToPlay;
    item.didChangeValueForKey("duration", oldDuration);
    // The old value must be 0 (Unknown), since Failed and ReadyToPlay have both been ruled out by
    // now.
    item.didChangeValueForKey("status", 0);
  }
}

void ItemFeed::failed(PlayerItem& item, const Error& error) {
  if (item.status_ == PlayerItemStatus::Failed) return;
  foundation::log::info("media: " + item.asset_->url() + " failed: " + error.localizedDescription + " (" +
                        error.localizedFailureReason + ")");
  int old = static_cast<int>(item.status_);
  // Stored before the status is announced, because handlers read error() when they see Failed, as
  // MoviePlayerController does. The asset shares the same object for statusOfValueForKey.
  item.error_ = std::make_shared<Error>(error);
  item.asset_->loadError_ = item.error_;
  item.status_ = PlayerItemStatus::Failed;
  item.didChangeValueForKey("status", old);
}

void ItemFeed::ranges(PlayerItem& item, std::vector<TimeRange> ranges) {
  auto same = [](const std::vector<TimeRange>& a, const std::vector<TimeRange>& b) {
    if (a.size() != b.size()) return false;
    // Differences up to a billionth of a second count as equal, so rounding alone does not wake
    // the observers. Going from [0, 10] to [0, 12] is told; reporting [0, 12] again is not.
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i].startSeconds() - b[i].startSeconds()) > 1e-9 ||
          std::abs(a[i].durationSeconds() - b[i].durationSeconds()) > 1e-9)
        return false;
    return true;
  };
  if (same(item.loadedRanges_, ranges)) return;
  Json old = rangesJson(item.loadedRanges_);
  item.loadedRanges_ = std::move(ranges);
  item.didChangeValueForKey("loadedTimeRanges", old);
}

// Each flag is stored and announced before the next is looked at, so a handler for
// "playbackBufferEmpty" still sees the previous values of the other two. A new item that gets
// (false, true, false) sends two changes: empty goes from true to false, then likely-to-keep-up
// from false to true.
void ItemFeed::buffer(PlayerItem& item, bool empty, bool likelyToKeepUp, bool full) {
  if (item.bufferEmpty_ != empty) {
    item.bufferEmpty_ = empty;
    item.didChangeValueForKey("playbackBufferEmpty", !empty);
  }
  if (item.likelyToKeepUp_ != likelyToKeepUp) {
    item.likelyToKeepUp_ = likelyToKeepUp;
    item.didChangeValueForKey("playbackLikelyToKeepUp", !likelyToKeepUp);
  }
  if (item.bufferFull_ != full) {
    item.bufferFull_ = full;
    item.didChangeValueForKey("playbackBufferFull", !full);
  }
}

void ItemFeed::stalled(PlayerItem& item) {
  // Holds the item through the post, since a handler may replace the current item and so drop the
  // player's reference.
  auto self = item.shared_from_this();
  foundation::NotificationCenter::defaultCenter().post(kPlayerItemPlaybackStalledNotification, nullptr, nullptr, &item);
}

void ItemFeed::ended(PlayerItem& item) {
  auto self = item.shared_from_this();
  foundation::NotificationCenter::defaultCenter().post(kPlayerItemDidPlayToEndTimeNotification, nullptr, nullptr,
                                                       &item);
  // The player pauses only after the notification. If a handler has put in another item, this
  // item's player_ is already empty, the rate is kept and the next item plays on. If the handler
  // merely seeks back, the player is still paused here.
  if (auto player = item.player_.lock()) player->itemDidPlayToEnd(&item);
}

// No observer is told; PlayerLayerView fetches the latest frame whenever it is asked for one.
void ItemFeed::frame(PlayerItem& item, VideoFrameRef frame) { item.frame_ = std::move(frame); }

// ---------------------------------------------------------------------------------------------
// Player.

struct Player::TimeObserver {
  ObservationToken token;
  double interval = 0.5;
  // An empty weak_ptr also counts as expired, so without this flag an observer that never had an
  // owner would be removed at its first tick.
  bool hasOwner = false;
  std::weak_ptr<const void> owner;
  std::function<void(Time)> block;
};

std::shared_ptr<Player> Player::playerWithURL(const std::string& url) {
  return playerWithPlayerItem(PlayerItem::playerItemWithURL(url));
}

std::shared_ptr<Player> Player::playerWithPlayerItem(std::shared_ptr<PlayerItem> item) {
  auto player = std::shared_ptr<Player>(new Player());
  // The player must already belong to a shared_ptr here, because the item's link back to it comes
  // from weak_from_this().
  if (item) player->replaceCurrentItemWithPlayerItem(std::move(item));
  return player;
}

Player::~Player() {
  // Callers may still hold the tokens, so each is made inactive and its timer stopped before the
  // player goes.
  for (auto& o : timeObservers_) {
    o->token->active = false;
    if (o->token->timer) o->token->timer->invalidate();
  }
  if (item_) {
    // The item can outlive its player. The position has to be read while the source exists, and
    // the next player starts the item from there.
    item_->lastPosition_ = item_->source_ ? item_->source_->position() : item_->lastPosition_;
    item_->source_.reset();
    item_->player_.reset();
  }
}

void Player::setRate(double rate) {
  // A rate that is not finite pauses, whereas setVolume ignores such a value and keeps the old
  // volume.
  if (!std::isfinite(rate)) rate = 0;
  // Setting the same rate again reaches neither the source nor the observers. Otherwise the source
  // is set first, so that handlers find it already running at the new rate.
  if (rate == rate_) return;
  double old = rate_;
  rate_ = rate;
  if (item_ && item_->source_) item_->source_->setRate(rate_);
  didChangeValueForKey("rate", old);
}

void Player::setVolume(float volume) {
  if (!std::isfinite(volume)) return;
  // A volume of 1.5 becomes 1 and -0.2 becomes 0. It is kept without an item too, and attachSource
  // passes it to the next source.
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (item_ && item_->source_) item_->source_->setVolume(volume_);
}

void Player::replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item) {
  if (item == item_) return;
  if (item) {
    // An item has room for one source and one player. A refused item leaves the current item in
    // place, and no change is announced.
    if (auto other = item->player_.lock(); other && other.get() != this) {
      foundation::log::error("media: an item can belong to one player only; it stays with its player");
      return;
    }
  }
  Json old = valueForKeyPath("currentItem");
  if (item_) {
    auto& outgoing = *item_;
    // Must come before the source is released, or the position would be lost. Status, duration and
    // last frame stay with the outgoing item.
    if (outgoing.source_) outgoing.lastPosition_ = outgoing.source_->position();
    outgoing.source_.reset();
    outgoing.player_.reset();
  }
  item_ = std::move(item);
  if (item_) {
    // Set before the source starts, since ItemFeed::ended finds the player through this link.
    item_->player_ = weak_from_this();
    attachSource();
  }
  didChangeValueForKey("currentItem", old);
}

void Player::attachSource() {
  // A failed item can become current but gets no source, so seeks on it finish with false.
  if (!item_ || item_->source_ || item_->status_ == PlayerItemStatus::Failed) return;
  std::weak_ptr<PlayerItem> weak = item_;
  const std::string& url = item_->asset_->url();
  // The back end is read at this moment; a later setBackend() does not touch sources that already
  // exist.
  item_->source_ = backend() == BackendKind::FFmpeg ? makeFFmpegSource(weak, url) : makeClockSource(weak, url);
  item_->source_->setVolume(volume_);
  // Starts at 0 for a new item, or where an earlier player left it. The rate follows the start, so
  // with a paused player the source is given 0.
  item_->source_->start(item_->lastPosition_);
  item_->source_->setRate(rate_);
}

Time Player::currentTime() const { return item_ ? item_->currentTime() : Time::zero(); }

void Player::seekToTime(Time time, std::function<void(bool)> completion) {
  // The completion is posted to the main run loop even when the seek is refused at once, so it
  // does not run inside seekToTime and the caller can finish its own work first.
  auto finish = [completion = std::move(completion)](bool finished) {
    if (!completion) return;
    foundation::RunLoop::main().post([completion, finished] { completion(finished); });
  };
  if (!item_ || !item_->source_ || !time.isNumeric()) {
    finish(false);
    return;
  }
  // A negative time seeks to the start: -5 becomes 0. The upper end is not limited here.
  item_->source_->seek(std::max(0.0, time.seconds()), finish);
}

ObservationToken Player::addPeriodicTimeObserverForInterval(Time interval, std::function<void(Time)> block) {
  auto o = std::make_shared<TimeObserver>();
  o->token = std::make_shared<Observation>();
  o->token->keyPath = "periodicTime";
  // Intervals of a millisecond or less, and times that are not numeric, fall back to half a
  // second.
  o->interval = interval.isNumeric() && interval.seconds() > 0.001 ? interval.seconds() : 0.5;
  o->block = std::move(block);
  // The callback sits with a timer that the observer itself owns through its token, so it holds
  // only weak references and keeps neither the player nor the observer alive.
  std::weak_ptr<Player> weakPlayer = weak_from_this();
  std::weak_ptr<TimeObserver> weakObserver = o;
  o->token->timer = foundation::RunLoop::main().scheduleTimer(
      o->interval, true,
      [weakPlayer, weakObserver](foundation::Timer&) {
        auto player = weakPlayer.lock();
        auto observer = weakObserver.lock();
        if (!player || !observer || !observer->token->active) return;
        // An owner's end is noticed at the next tick, not at once. This test comes before the rate
        // test, so the observer is also cleared away while the player is paused.
        if (observer->hasOwner && observer->owner.expired()) {
          player->removeTimeObserver(observer->token);
          return;
        }
        // The timer runs on while the player is paused or the item is not ready; those ticks are
        // dropped, not saved up.
        if (player->rate_ == 0 || !player->item_ || player->item_->status_ != PlayerItemStatus::ReadyToPlay) return;
        auto block = observer->block;  // the block may remove its own observer
        if (block) block(player->currentTime());
      },
      foundation::RunLoopMode::Common);
  timeObservers_.push_back(o);
  return o->token;
}

ObservationToken Player::addPeriodicTimeObserverForInterval(Time interval, std::weak_ptr<const void> owner,
                                                            std::function<void(Time)> block) {
  auto token = addPeriodicTimeObserverForInterval(interval, std::move(block));
  // Relies on the other overload appending the new observer as the last element.
  auto& o = timeObservers_.back();
  o->hasOwner = true;
  o->owner = std::move(owner);
  return token;
}

void Player::removeTimeObserver(const ObservationToken& token) {
  if (!token) return;
  auto it = std::find_if(timeObservers_.begin(), timeObservers_.end(),
                         [&](const std::shared_ptr<TimeObserver>& o) { return o->token == token; });
  if (it == timeObservers_.end()) return;
  token->active = false;
  if (token->timer) token->timer->invalidate();
  // The caller may keep the token for long, so it lets go of the timer here.
  token->timer.reset();
  timeObservers_.erase(it);
}

size_t Player::timeObserverCountForTesting() const { return timeObservers_.size(); }

Json Player::valueForKeyPath(const std::string& keyPath) const {
  if (keyPath == "rate") return rate_;
  if (keyPath == "currentItem") return item_ ? Json(item_->asset_->url()) : Json(nullptr);
  if (keyPath == "volume") return volume_;
  return nullptr;
}

// The comparison ignores an end reported by an item that is no longer current. Pausing goes
// through setRate, so "rate" observers hear of it.
void Player::itemDidPlayToEnd(PlayerItem* item) {
  // At the end the player pauses (its action at the end of an item).
  if (item == item_.get()) setRate(0);
}

// ---------------------------------------------------------------------------------------------
// Player layer.

PlayerLayerView::PlayerLayerView() { setUserInteractionEnabled(false); }

VideoFrameRef PlayerLayerView::currentFrame() const {
  if (!player_ || !player_->currentItem()) return nullptr;
  return player_->currentItem()->currentFrame();
}

ui::Rect PlayerLayerView::videoRect() const {
  ui::Rect box = bounds();
  auto frame = currentFrame();
  // Without a usable frame the whole bounds are returned, which also keeps the divisions below
  // away from zero sizes.
  if (!frame || frame->width <= 0 || frame->height <= 0 || box.isEmpty() || gravity_ == VideoGravity::Resize)
    return box;
  double sx = box.width() / frame->width, sy = box.height() / frame->height;
  // The smaller scale fits the picture inside, the larger covers the box. For a 1920x1080 frame in
  // a 400x300 box the scales are about 0.208 and 0.278: fitting gives 400x225, set 37.5 down, and
  // covering gives about 533x300, starting about 67 left of the box.
  double s = gravity_ == VideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
  double w = frame->width * s, h = frame->height * s;
  return ui::Rect(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
}

std::string PlayerLayerView::dumpDetails() const {
  auto frame = currentFrame();
  if (!frame) return " video=none";
  return " video=" + std::to_string(frame->width) + "x" + std::to_string(frame->height);
}

// The view exists from the start and is not replaced, which the header's accessors rely on when
// they use view_ unchecked.
PlayerLayer::PlayerLayer() : view_(std::make_shared<PlayerLayerView>()) {}

std::shared_ptr<PlayerLayer> PlayerLayer::playerLayerWithPlayer(std::shared_ptr<Player> player) {
  auto layer = std::shared_ptr<PlayerLayer>(new PlayerLayer());
  layer->setPlayer(std::move(player));
  return layer;
}

void PlayerLayer::addToView(ui::View& view) {
  // Adding the layer again to the same view only raises it to the front.
  if (view_->superview() == &view) {
    view.bringSubviewToFront(view_.get());
    return;
  }
  // The layer's own reference keeps the view alive between leaving the old parent and joining the
  // new one.
  view_->removeFromSuperview();
  view.addSubview(view_);
}

void PlayerLayer::removeFromSuperlayer() { view_->removeFromSuperview(); }

}  // namespace media
