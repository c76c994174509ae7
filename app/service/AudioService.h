#pragma once

#include "service/AudioServiceDelegate.h"
#include "service/NowPlayingStrip.h"
#include "service/PlayerPlayState.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/DelegateRef.h"

#include <functional>
#include <memory>
#include <string>

namespace media {
class Player;
class PlayerItem;
class Observation;
}  // namespace media

class LiveModel;

// The application's one audio player: it plays one address at a time (an on-demand item, a live
// radio stream or a radio replay), goes on playing while the user is elsewhere, tells the audio
// page on screen what to show, hosts the now-playing strip, and runs the sleep timer.
//
// Main thread only: the player's observations, its periodic observer, seek completions and the
// sleep timer all arrive on the main run loop.
class AudioService {
 public:
  // Posted when the sleep timer is set ({"key": "1"}) and when it runs out ({"key": "0"}).
  static constexpr const char* kTimedPlayNotification = "timedPlay";
  // The user-defaults keys of the sleep-timer picker's stored choice, removed at expiry.
  static constexpr const char* kTimerRowKey = "hahahaha";
  static constexpr const char* kTimerTitleKey = "hatitle";
  static constexpr double kTimeUpdateInterval = 0.5;

  static AudioService& sharedInstance();
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  // The address the next player is made for; a player that exists keeps its own.
  const std::string& URL() const { return URL_; }
  void setURL(std::string url) { URL_ = std::move(url); }
  // The one listener; not retained.
  AudioServiceDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(AudioServiceDelegate* delegate) { delegate_.set(delegate); }
  const std::shared_ptr<media::Player>& avPlayer() const { return avPlayer_; }
  // The now-playing strip while it is shown.
  NowPlayingStrip* topView() const { return topView_.get(); }
  // Makes the strips (none: no strip shows); the composition root installs the screen side's, and
  // takes it out as the application's screens close, when the strip shown goes with them.
  using StripFactory = std::function<std::shared_ptr<NowPlayingStrip>(const NowPlayingStripContent& content)>;
  void setStripFactory(StripFactory factory);
  bool makesStrips() const { return bool(stripFactory_); }

  // Makes the player for URL when there is none, then toggles between playing and paused.
  void playOrPause();
  void play();
  void pause();
  bool isPlaying() const;
  // Stops and drops the player and clears the listener; the strip, the timer and URL stay.
  void quitPlayer();
  // Seeks; the block (if any) runs on the main queue with the seek's finished flag.
  void playCurrentTime(double seconds, std::function<void(bool finished)> finishBlock);
  double currentPlayTime() const;
  double duration() const;
  // The end of the first loaded range; 0 when nothing is loaded.
  double playableDuration() const;
  // Minutes (not zero-filled), a colon and two-digit seconds: 65 → "1:05", 3900 → "65:00".
  static std::string secondToMin(double seconds);
  bool isLoading() const { return isLoading_; }

  // Replace any strip by a new one and show it: an on-demand item or a radio station, or the
  // replay of a radio programme.
  void showAudioTopGlobalView(const std::string& catId, const std::string& contentId, const std::string& title,
                              bool isLive, const std::string& fullPath);
  void showAudioLiveTopGlobalView(const Json& dict, const std::shared_ptr<LiveModel>& live, bool isLive, bool isHF);
  void dismissAudioTopGlobalView();

  // Sets the sleep timer to pause playback after that many seconds (and resumes playback now);
  // 0 only cancels a pending one.
  void timedPlayWith(int seconds);
  void cancelSetAutoClose();

  // A scrub in progress: the rate is saved and the time updates stop until it ends.
  void onBeginScrubbing();
  void onEndScrubbing(double interval);

  // Ended by its application object: the player stops and the strip goes.
  ~AudioService();

 private:
  friend class RunningServices;
  AudioService() = default;

  void createPlayer();
  void synchronizePlayState();
  void onStatusChange();
  void onLoadedTimeRangesChange();
  void onItemEnd();
  void onItemFailed();
  void onStall();
  void installPeriodicObserver(double interval);
  void removePeriodicObserver();
  void progressUpdate();
  void autoCloseMedia();
  void stopObserving();
  void showStrip(const NowPlayingStripContent& content);
  // Every listener message goes through here: the listener may leave while it is told.
  void tell(const std::function<void(AudioServiceDelegate&)>& message);

  std::shared_ptr<media::Player> avPlayer_;
  // The item the observations were registered on (the player's first item).
  std::shared_ptr<media::PlayerItem> observedItem_;
  std::string URL_;
  ui::DelegateRef<AudioServiceDelegate> delegate_;
  std::shared_ptr<NowPlayingStrip> topView_;
  StripFactory stripFactory_;
  std::shared_ptr<media::Observation> mTimeObserver_;
  PlayerObservations observations_;
  double totalDuration_ = 0;
  bool isConfigPlayInfo_ = false;
  PlayerPlayState playState_;
  bool isLoading_ = false;
};
