/*
 * Plays described media by timers on the main run loop, with no decoding. A source copies its
 * description when built, opens on a timer, then reports readiness, a single-coloured picture,
 * loaded ranges, stalls, failure or end to its item through ItemFeed. The position is a stored
 * base plus the clock time since an anchor, so a change of rate, a seek or an event first settles
 * the base and then plans the next event. The descriptions live in one mutex-guarded table of the
 * current service host, which the functions near the end read and write.
 */
#include "platform/media/ClockMedia.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/WeakRef.h"
#include "platform/media/ItemSource.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace media {

namespace {

// What the addresses play. A test's descriptions belong to its application object, so the next
// case starts with none.
struct Descriptions {
  std::mutex mutex;
  std::map<std::string, ClockMediaDescription> byUrl;
};
Descriptions& descriptions() { return foundation::ServiceHost::current().service<Descriptions>(); }

// A bare absolute path passes as well. Only the prefix is looked at, case-sensitively, and not
// whether anything exists there.
bool hasOpenableScheme(const std::string& url) {
  auto starts = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
  return starts("http://") || starts("https://") || starts("file://") || (!url.empty() && url[0] == '/');
}

// Plays a described media by the run loop's clock. Time moves only while the player plays a ready,
// unstalled item; every event (end, failure, stall) is a one-shot timer at its exact time.
class ClockSource final : public ItemSource {
 public:
  // desc_ is looked up with url_, so url_ must stay declared before it. The copy means a later
  // describe or forget does not reach this source.
  ClockSource(std::weak_ptr<PlayerItem> item, std::string url)
      : item_(std::move(item)), url_(std::move(url)), desc_(ClockMedia::descriptionFor(url_)) {}

  ~ClockSource() override { cancelTimers(); }

  void start(double fromSeconds) override {
    // A start beyond the end is left for the first event: 12 in a 10 s item gives a delay of 0,
    // and settling then cuts the position to 10.
    pos_ = std::max(0.0, fromSeconds);
    anchor_ = now();
    double delay = desc_ ? std::max(0.0, desc_->openDelay) : 0.0;
    openTimer_ = foundation::RunLoop::main().performAfter(
        delay,
        [alive = alive_.ref()] {
          if (auto* self = alive.get()) self->open();
        },
        foundation::RunLoopMode::Common);
  }

  void setRate(double rate) override {
    // Must come before rate_ changes, because position() judges the elapsed time by the current
    // rate. Settled afterwards, a pause would count as played time.
    settle();
    bool wasPlaying = rate_ != 0;
    rate_ = rate;
    // A player told to play again after a stall without an end of its own finds its buffer again.
    if (rate_ != 0 && !wasPlaying && stalled_ && !(desc_ && desc_->stallFor)) unstall();
    reschedule();
  }

  void seek(double seconds, std::function<void(bool)> done) override {
    // While the source is still opening a seek is accepted, and playback then begins at its
    // target.
    if (state_ == State::Failed || (state_ == State::Ready && !isFinite())) {
      done(false);
      return;
    }
    settle();
    if (isFinite()) seconds = std::min(seconds, *desc_->duration);
    pos_ = std::max(0.0, seconds);
    // rate_ survives the end, so leaving Ended is enough for a playing item to run on from the new
    // position.
    if (state_ == State::Ended) state_ = State::Ready;
    // With a stall at 4, a seek to 3 arms it again and a seek to 4 does not.
    if (desc_ && desc_->stallAt && pos_ < *desc_->stallAt) stallDone_ = false;
    if (stalled_) unstall();
    if (state_ == State::Ready) publishRanges();
    reschedule();
    done(true);
  }

  double position() const override {
    // With base 3, anchor 100 and clock 102.5 the position is 5.5. Moving time runs at one second
    // per second, and reschedule() counts on that when it takes a distance as a delay.
    double p = pos_ + (now() - anchor_) * (moving() ? 1.0 : 0.0);
    if (isFinite()) p = std::min(p, *desc_->duration);
    return p;
  }

 private:
  enum class State { Opening, Ready, Failed, Ended };

  static double now() { return foundation::RunLoop::main().time(); }
  bool isFinite() const { return desc_ && desc_->duration.has_value(); }
  bool moving() const { return state_ == State::Ready && rate_ != 0 && !stalled_; }

  // Call this before changing anything moving() reads: state_, rate_ or stalled_.
  void settle() {
    pos_ = position();
    anchor_ = now();
  }

  void cancelTimers() {
    for (auto* t : {&openTimer_, &eventTimer_, &stallTimer_})
      if (*t) {
        (*t)->invalidate();
        t->reset();
      }
  }

  void open() {
    openTimer_.reset();
    auto item = item_.lock();
    if (!item) return;
    if (!desc_) {
      state_ = State::Failed;
      foundation::log::info("media: nothing is described at " + url_);
      ItemFeed::failed(*item, Error{"NSURLErrorDomain", -1100, error_text::kCannotOpen, error_text::kNotFound});
      return;
    }
    if (desc_->openError) {
      state_ = State::Failed;
      ItemFeed::failed(*item, *desc_->openError);
      return;
    }
    state_ = State::Ready;
    // If the rate was set during opening, time starts moving here. With the old anchor, the wait
    // since then would be added to the position.
    anchor_ = now();
    ReadyInfo info;
    info.duration = isFinite() ? Time::withSeconds(*desc_->duration) : Time::indefinite();
    info.seekable = isFinite();
    info.width = desc_->width;
    info.height = desc_->height;
    info.metadata = desc_->metadata;
    if (desc_->width > 0 && desc_->height > 0) {
      auto frame = std::make_shared<VideoFrame>();
      frame->width = desc_->width;
      frame->height = desc_->height;
      // The cast widens the product before it can overflow int; 320 by 240 takes 307200 bytes.
      frame->rgba.resize(size_t(frame->width) * frame->height * 4);
      uint32_t c = desc_->frameColor;
      for (size_t i = 0; i < frame->rgba.size(); i += 4) {
        frame->rgba[i] = uint8_t(c >> 24);
        frame->rgba[i + 1] = uint8_t(c >> 16);
        frame->rgba[i + 2] = uint8_t(c >> 8);
        frame->rgba[i + 3] = uint8_t(c);
      }
      ItemFeed::frame(*item, frame);
    }
    ItemFeed::ready(*item, info);
    // Ranges and buffer state follow only if the source is still Ready once the report returns.
    if (item_.expired() || state_ != State::Ready) return;
    publishRanges();
    // The last flag is true only for an item of known length with no `buffered` limit.
    if (auto again = item_.lock()) ItemFeed::buffer(*again, false, true, !isFinite() ? false : !desc_->buffered);
    reschedule();
  }

  void publishRanges() {
    auto item = item_.lock();
    if (!item) return;
    // The range starts at zero wherever playback is, and is cut to the item: 25 s buffered of a 10
    // s item publishes 10.
    double length = desc_->buffered ? *desc_->buffered : (isFinite() ? *desc_->duration : 30.0);
    if (isFinite()) length = std::min(length, *desc_->duration);
    ItemFeed::ranges(*item, {TimeRange{Time::zero(), Time::withSeconds(std::max(0.0, length))}});
  }

  // The next event while time moves: failure, stall, end.
  void reschedule() {
    // Dropping the old timer first keeps at most one event pending, and none while time stands
    // still.
    if (eventTimer_) {
      eventTimer_->invalidate();
      eventTimer_.reset();
    }
    if (!moving() || !desc_) return;
    double next = INFINITY;
    // At position 2 with failure at 6, stall at 4 and length 10, the next event is 4, due in 2 s.
    // A point exactly at the position still counts; stallDone_ keeps a stall from being chosen
    // again on resuming.
    if (desc_->failAt && *desc_->failAt >= pos_) next = std::min(next, *desc_->failAt);
    if (desc_->stallAt && !stallDone_ && *desc_->stallAt >= pos_) next = std::min(next, *desc_->stallAt);
    if (isFinite()) next = std::min(next, *desc_->duration);
    if (!std::isfinite(next)) return;
    eventTimer_ = foundation::RunLoop::main().performAfter(
        std::max(0.0, next - pos_),
        [alive = alive_.ref()] {
          if (auto* self = alive.get()) self->onEvent();
        },
        foundation::RunLoopMode::Common);
  }

  void onEvent() {
    eventTimer_.reset();
    settle();
    auto item = item_.lock();
    if (!item) return;
    // Sums of clock times may land a hair short, so 3.9999999999 counts as having reached 4.
    constexpr double kEps = 1e-9;
    // The order of the tests settles ties: failure beats stall, and stall beats end.
    if (desc_->failAt && pos_ + kEps >= *desc_->failAt) {
      state_ = State::Failed;
      ItemFeed::failed(*item, desc_->failError);
      return;
    }
    if (desc_->stallAt && !stallDone_ && pos_ + kEps >= *desc_->stallAt) {
      stalled_ = true;
      stallDone_ = true;
      ItemFeed::buffer(*item, true, false, false);
      if (desc_->stallFor)
        stallTimer_ = foundation::RunLoop::main().performAfter(
            *desc_->stallFor,
            [alive = alive_.ref()] {
              auto* self = alive.get();
              if (!self) return;
              // Cleared first so that unstall() does not invalidate the timer that is firing now.
              self->stallTimer_.reset();
              self->settle();
              self->unstall();
              self->reschedule();
            },
            foundation::RunLoopMode::Common);
      // Reported last, when the flags and timer are in place, so a seek made in answer can end the
      // stall and cancel the timer.
      ItemFeed::stalled(*item);
      return;
    }
    if (isFinite() && pos_ + kEps >= *desc_->duration) {
      state_ = State::Ended;
      ItemFeed::ended(*item);
      return;
    }
    reschedule();
  }

  // Restarts the anchor so that the stalled time is not played. It plans no event; callers follow
  // it with reschedule().
  void unstall() {
    stalled_ = false;
    if (stallTimer_) {
      stallTimer_->invalidate();
      stallTimer_.reset();
    }
    anchor_ = now();
    if (auto item = item_.lock()) ItemFeed::buffer(*item, false, true, false);
  }

  // Weak, so the source does not keep its item alive; each report locks it first.
  std::weak_ptr<PlayerItem> item_;
  std::string url_;
  std::optional<ClockMediaDescription> desc_;
  foundation::AliveToken<ClockSource> alive_{this};
  State state_ = State::Opening;
  double pos_ = 0;
  double anchor_ = 0;
  double rate_ = 0;
  bool stalled_ = false;
  bool stallDone_ = false;
  foundation::TimerRef openTimer_, eventTimer_, stallTimer_;
};

}  // namespace

void ClockMedia::describe(const std::string& url, ClockMediaDescription description) {
  auto& d = descriptions();
  std::lock_guard lock(d.mutex);
  d.byUrl[url] = std::move(description);
}

void ClockMedia::forget(const std::string& url) {
  auto& d = descriptions();
  std::lock_guard lock(d.mutex);
  d.byUrl.erase(url);
}

// Returns a copy made under the lock, so the caller can read it without holding the mutex.
std::optional<ClockMediaDescription> ClockMedia::descriptionFor(const std::string& url) {
  auto& d = descriptions();
  std::lock_guard lock(d.mutex);
  auto it = d.byUrl.find(url);
  if (it == d.byUrl.end()) return std::nullopt;
  return it->second;
}

bool backendCanOpen(BackendKind kind, const std::string& url) {
  if (kind == BackendKind::Clock) {
    // A description outranks the scheme: one with playable false refuses even an http address.
    // Without one, such an address passes here and fails later in open().
    auto d = ClockMedia::descriptionFor(url);
    return d ? d->playable : hasOpenableScheme(url);
  }
  return hasOpenableScheme(url);
}

std::unique_ptr<ItemSource> makeClockSource(std::weak_ptr<PlayerItem> item, const std::string& url) {
  return std::make_unique<ClockSource>(std::move(item), url);
}

}  // namespace media
