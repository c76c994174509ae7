#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

// The application's audio facilities around the player: the audio session, remote-control events,
// the now-playing information and the system volume. All on the main thread.
namespace media {

struct Error;

inline constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";

enum class AudioSessionPortOverride { None = 0, Speaker = 1 };

// The one audio session of the application. It records what was asked (the last setting wins), and the
// audio output follows its category (a session that only records is not heard; see AudioOutput). A
// failure a test arranges is returned through `error` and the
// call returns false; callers only log it.
class AudioSession {
 public:
  static AudioSession& sharedInstance();

  bool setCategory(const std::string& category, std::shared_ptr<const Error>* error = nullptr);
  bool setActive(bool active, std::shared_ptr<const Error>* error = nullptr);
  bool overrideOutputAudioPort(AudioSessionPortOverride port, std::shared_ptr<const Error>* error = nullptr);

  const std::string& category() const { return category_; }
  bool isActive() const { return active_; }
  AudioSessionPortOverride outputOverrideForTesting() const { return override_; }

  // Tests: the next calls fail with this description (none: they succeed again).
  void setFailureForTesting(std::optional<std::string> description) { failure_ = std::move(description); }

 private:
  bool fail(std::shared_ptr<const Error>* error) const;
  std::string category_ = kAudioSessionCategorySoloAmbient;
  bool active_ = false;
  AudioSessionPortOverride override_ = AudioSessionPortOverride::None;
  std::optional<std::string> failure_;
};

// The device runs audio in the background.
inline bool isMultitaskingSupported() { return true; }

// ---------------------------------------------------------------------------------------------
// Remote-control events (headset and lock-screen play/pause).

inline constexpr int kRemoteControlPlay = 100;
inline constexpr int kRemoteControlPause = 101;
inline constexpr int kRemoteControlTogglePlayPause = 103;

// A responder that handles remote-control events derives from this as well.
class RemoteControlReceiver {
 public:
  virtual ~RemoteControlReceiver() = default;
  // `event.type` is RemoteControl and `event.subtype` one of the kRemoteControl… numbers.
  virtual void remoteControlReceivedWithEvent(const ui::Event& event) = 0;
};

// The subtype number of a remote-control event.
inline int remoteControlSubtype(const ui::Event& event) { return static_cast<int>(event.subtype); }

// Delivers a remote-control event of the subtype to the first responder, or the first responder
// up its chain that receives such events, while the application receives remote-control events
// (ui::Application::beginReceivingRemoteControlEvents). True when someone took it.
bool sendRemoteControlEvent(int subtype);

// ---------------------------------------------------------------------------------------------
// Now-playing information.

inline constexpr const char* kNowPlayingPropertyArtist = "MPMediaItemPropertyArtist";
inline constexpr const char* kNowPlayingPropertyAlbumTitle = "MPMediaItemPropertyAlbumTitle";
inline constexpr const char* kNowPlayingPropertyTitle = "MPMediaItemPropertyTitle";
inline constexpr const char* kNowPlayingPropertyArtwork = "MPMediaItemPropertyArtwork";
inline constexpr const char* kNowPlayingPropertyPlaybackDuration = "MPMediaItemPropertyPlaybackDuration";
inline constexpr const char* kNowPlayingPropertyElapsedPlaybackTime = "MPNowPlayingInfoPropertyElapsedPlaybackTime";

// The system's now-playing centre: it keeps the dictionary last set (artwork as a text of the
// picture's bytes or a description).
class NowPlayingInfoCenter {
 public:
  // Whether the system offers the centre (the check by its class name "MPNowPlayingInfoCenter").
  static bool isAvailable() { return true; }
  static NowPlayingInfoCenter& defaultCenter();
  const Json& nowPlayingInfoForTesting() const { return info_; }
  // Null clears it.
  void setNowPlayingInfo(Json info) { info_ = std::move(info); }

 private:
  Json info_;
};

// ---------------------------------------------------------------------------------------------
// System volume.

// The one volume of the device, 0…1 (the application music player's volume).
class SystemVolume {
 public:
  static SystemVolume& shared();
  double value() const { return value_; }
  void setValue(double value);

 private:
  double value_ = 0.5;
};

// The system's volume slider: its value is the system volume.
class VolumeSlider : public ui::Slider {
 public:
  VolumeSlider();
  std::string className() const override { return "MPVolumeSlider"; }
  // Moves the system volume (and this slider).
  void setSystemValue(double value);
};

// A view that holds the system's volume slider as its subview. Made with create(), which puts the
// slider in (a view cannot add subviews while it is being constructed).
class VolumeView : public ui::View {
 public:
  static std::shared_ptr<VolumeView> create();
  VolumeView();
  std::string className() const override { return "MPVolumeView"; }
  // The slider inside, found by its class name "MPVolumeSlider" as well.
  const std::shared_ptr<VolumeSlider>& volumeSliderForTesting() const { return slider_; }

 private:
  std::shared_ptr<VolumeSlider> slider_;
};

}  // namespace media
