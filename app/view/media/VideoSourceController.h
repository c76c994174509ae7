#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ContentModel;
class LiveModel;
class ReplayModel;
class SeriesModel;

// What the video view plays, and what goes with playing it: the source held (a live channel, a
// time-shifted replay of a past programme, an on-demand item and the episode chosen of its series),
// a fresh address from the server for a stream that failed, asked for less often while it keeps
// failing, the usage report when playback stops, and background audio set aside while a video
// shows. It draws nothing: the view hands it the sources it is told to play and plays again what
// a renewal hands back.
class VideoSourceController : public std::enable_shared_from_this<VideoSourceController> {
 public:
  static constexpr double kRecoveryDelay = 5.0;      // a stall, or a failure, until the restart
  static constexpr double kRefreshDelay = 0.2;       // the restart, until the address request
  static constexpr double kMaxRefreshInterval = 60;  // a stream that keeps failing: at most this

  // What a renewal hands back: a source whose address was replaced by the fresh one, to be played
  // again, or the reason no address came.
  struct Renewal {
    std::function<void(const std::shared_ptr<LiveModel>&)> live;
    std::function<void(const std::shared_ptr<ReplayModel>&)> replay;
    std::function<void(const std::shared_ptr<ContentModel>&)> content;
    std::function<void(const std::string& reason)> failed;
  };

  // The view is in place: the time it came (the reports' start) is now, and background audio stops,
  // as video and background audio never play together.
  void begin();

  const std::shared_ptr<LiveModel>& live() const { return live_; }
  void setLive(const std::shared_ptr<LiveModel>& live) { live_ = live; }
  const std::shared_ptr<ReplayModel>& replay() const { return replay_; }
  void setReplay(const std::shared_ptr<ReplayModel>& replay) { replay_ = replay; }
  const std::shared_ptr<ContentModel>& content() const { return content_; }
  void setContent(const std::shared_ptr<ContentModel>& content) { content_ = content; }
  int episodeIndex() const { return episodeIndex_; }
  void setEpisodeIndex(int index) { episodeIndex_ = index; }
  int64_t intoTime() const { return intoTime_; }

  // Whether the content is played by its episodes (it has no address of its own, but a series).
  bool isSeries() const;
  // The chosen episode of the content's series, or none.
  std::shared_ptr<SeriesModel> episode() const;
  // Moves to the next episode of the series; whether there is one with an address to play.
  bool advanceEpisode();
  // The cover of what is held ("" without one).
  std::string posterAddress() const;

  // Whether a failed stream has an address request to send (live, replay or on-demand item).
  bool canRenewAddress() const;
  // Seconds from a failure until its address refresh is asked for.
  double nextRefreshDelay() const;
  // A stream plays: the next failure is refreshed after the first pause again.
  void streamPlays() { failedRenewals_ = 0; }
  bool isRenewing() const { return renewing_; }
  // Asks the server for a fresh address of each source held, and hands each back through `renewal`.
  void renewAddresses(Renewal renewal);
  // The page has gone: a late answer to a renewal replaces no address and hands nothing back.
  void stop() { stopped_ = true; }

  // The usage report of the first source held (live, replay, content).
  void report(int64_t videoLength, int64_t loadingLength) const;

 private:
  std::shared_ptr<LiveModel> live_;
  std::shared_ptr<ReplayModel> replay_;
  std::shared_ptr<ContentModel> content_;
  int episodeIndex_ = 0;
  int64_t intoTime_ = 0;
  bool renewing_ = false;
  bool stopped_ = false;
  int pendingRenewals_ = 0;
  int failedRenewals_ = 0;  // address refreshes since the last stream that played
};
