#pragma once

#include "service/PlayerPlayState.h"
#include "view/media/AudioPlayerDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace media {
class Player;
class PlayerItem;
class Observation;
}  // namespace media

// The small audio player of an article, from the interface file "AudioPlayerView": a bordered
// bar with a play/pause button, a slider with the buffered range marked on it, and the elapsed and
// total times. It has a player of its own, independent of the background audio service, which it
// pauses (and whose strip it removes) before it plays. While it is the first responder it answers
// the headset and lock-screen play and pause.
class AudioPlayerView : public ui::View, public media::RemoteControlReceiver {
 public:
  static constexpr const char* kInterfaceFile = "AudioPlayerView";
  static constexpr const char* kPlayImage = "audio_play.png";
  static constexpr const char* kPauseImage = "audio_pasue.png";
  static constexpr const char* kThumbImage = "audio_player-progress-point.png";
  // The time updates move the slider's thumb by about half a point each.
  static constexpr double kTicksPerPoint = 0.5;
  // The tick while the length is not known.
  static constexpr double kUnknownLengthInterval = 0.1;
  // The buffered mark starts this far right of the playing position and ends this far short of
  // the loaded end (less the start).
  static constexpr double kMarkStartOffset = 13;
  static constexpr double kMarkWidthCut = 15;

  using ui::View::View;
  ~AudioPlayerView() override;
  // The view of the interface file; null when it is not registered.
  static std::shared_ptr<AudioPlayerView> loadFromNib();

  const std::string& URL() const { return URL_; }
  // Read when the player is made, on the first play.
  void setURL(std::string url) { URL_ = std::move(url); }
  AudioPlayerDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(AudioPlayerDelegate* delegate) { delegate_.set(delegate); }

  // The button's action: plays or pauses, making the player first when needed.
  void playOrPause(ui::Control* sender);
  void controlPlay() { playOrPause(nullptr); }
  void play();
  void pause();
  bool isPlaying() const;
  // The button is disabled while the item loads.
  bool isLoading() const;
  double currentPlayTime() const;
  double duration() const;
  static std::string secondToMin(double seconds);

  // The slider's actions: touch-down, value change, touch-up.
  void beginScrubbing(ui::Control* sender);
  void scrub(ui::Control* sender);
  void endScrubbing(ui::Control* sender);
  void playControlSetCurrentTime(double seconds);

  // Outlets.
  ui::Button* playOrPasueBtn() const { return playOrPasueBtn_.lock().get(); }
  ui::Slider* slider() const { return slider_.lock().get(); }
  ui::Label* currentTimeLabel() const { return currentTimeLabel_.lock().get(); }
  ui::Label* totalTimeLabel() const { return totalTimeLabel_.lock().get(); }
  ui::View* borderView() const { return borderView_.lock().get(); }
  ui::View* progressLabel() const { return progressLabel_.lock().get(); }
  void setPlayOrPasueBtn(const std::shared_ptr<ui::Button>& v) { playOrPasueBtn_ = v; }
  void setSlider(const std::shared_ptr<ui::Slider>& v) { slider_ = v; }
  void setCurrentTimeLabel(const std::shared_ptr<ui::Label>& v) { currentTimeLabel_ = v; }
  void setTotalTimeLabel(const std::shared_ptr<ui::Label>& v) { totalTimeLabel_ = v; }
  void setBorderView(const std::shared_ptr<ui::View>& v) { borderView_ = v; }
  void setProgressLabel(const std::shared_ptr<ui::View>& v) { progressLabel_ = v; }

  const std::shared_ptr<media::Player>& player() const { return player_; }
  bool isSeeking() const { return isSeeking_; }

  void awakeFromNib() override;
  bool canBecomeFirstResponder() const override { return true; }
  void remoteControlReceivedWithEvent(const ui::Event& event) override;

 private:
  void createPlayer();
  // Lets a failed player go with everything watched on it; the next play makes a new one.
  void discardPlayer();
  void showPlayControl();
  void showPauseControl();
  void syncPlayPauseButtons();
  void enablePlayerControls(bool enabled);
  void setSliderEnabled(bool enabled);
  void onStatusChange();
  void onLoadedTimeRangesChange();
  void onItemEnd();
  void onItemFailed();
  void installPeriodicObserver();
  void addPeriodicObserver(double interval);
  void removePeriodicObserver();
  void progressUpdate();
  void setProLabel();
  void collapseMark();
  void configNowPlayingInfo();
  // The item's length, or an invalid one without a ready item.
  bool hasValidDuration() const;
  double durationSeconds() const;

  std::string URL_;
  ui::DelegateRef<AudioPlayerDelegate> delegate_;
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<media::PlayerItem> item_;
  std::shared_ptr<media::Observation> mTimeObserver_;
  PlayerObservations observations_;
  double totalDuration_ = 0;
  bool isConfigPlayInfo_ = false;
  PlayerPlayState playState_;
  bool isSeeking_ = false;
  std::weak_ptr<ui::Button> playOrPasueBtn_;
  std::weak_ptr<ui::Slider> slider_;
  std::weak_ptr<ui::Label> currentTimeLabel_, totalTimeLabel_;
  std::weak_ptr<ui::View> borderView_, progressLabel_;
};
