/*
 * Sets up a repeatable world for the audio tests: scripted media, a virtual clock and recorders
 * for what the service sends out. Building an AudioWorld describes the song and the radio and
 * clears the stored timer choice; start() then plays an address and advance() moves time. Listener
 * calls become plain strings, which tests compare as lists or count.
 */
#pragma once

#include "service/AudioService.h"
#include "support/UiSandbox.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"

#include <memory>
#include <string>
#include <vector>

namespace media_app_test {

inline const std::string kSongUrl = "http://127.0.0.1:18080/media/song.mp3";
inline const std::string kRadioUrl = "http://127.0.0.1:18080/media/radio.m3u8";

// The listener messages as the audio page would see them, one line each.
class AudioListener : public ui::Responder, public AudioServiceDelegate {
 public:
  std::vector<std::string> messages;
  std::vector<double> timeUpdateSeconds;
  void onAudioPlay() override { messages.push_back("play"); }
  void onAudioPasuse() override { messages.push_back("pasuse"); }
  void onAudioStop() override { messages.push_back("stop"); }
  // A null error is legal here and becomes "error none".
  void onAudioPlayError(const std::shared_ptr<const media::Error>& error) override {
    messages.push_back(error ? "error " + error->localizedDescription : "error none");
  }
  void totalTime(const std::string& text, double seconds) override {
    // The seconds are cut to a whole number, so 300.0 gives "total 5:00 300".
    messages.push_back("total " + text + " " + std::to_string(static_cast<int>(seconds)));
  }
  void onAudioPlayTimeUpdate(const std::string& text, double seconds) override {
    messages.push_back("time " + text);
    timeUpdateSeconds.push_back(seconds);
  }
  // Counts whole messages that are equal, not prefixes: "total" alone would match nothing.
  size_t count(const std::string& message) const {
    size_t n = 0;
    for (auto& m : messages) n += m == message;
    return n;
  }
};

// Virtual time, the clock back end with a 5-minute song and a live radio stream, a clean audio
// service, and the "timedPlay" notifications kept as their "key".
struct AudioWorld {
  testing_support::UiSandbox sandbox;
  std::shared_ptr<AudioListener> listener = std::make_shared<AudioListener>();
  std::vector<std::string> timedPlay;
  foundation::ObserverToken timedPlayObserver;

  AudioWorld() {
    media::setBackend(media::BackendKind::Clock);
    media::ClockMediaDescription song;
    song.duration = 300;
    song.width = 0;
    media::ClockMedia::describe(kSongUrl, song);
    media::ClockMediaDescription radio;
    // No duration marks the stream as live; the song has 300 s instead.
    radio.duration = std::nullopt;
    radio.width = 0;
    media::ClockMedia::describe(kRadioUrl, radio);
    // The standard defaults are shared by all worlds, so a choice left by an earlier test would
    // otherwise mark a row in the next one.
    auto& defaults = foundation::UserDefaults::standard();
    defaults.removeObjectForKey(AudioService::kTimerRowKey);
    defaults.removeObjectForKey(AudioService::kTimerTitleKey);
    // The block captures this, so the destructor has to remove the observer before the world goes
    // away. A notification without a key is kept as "?".
    timedPlayObserver = foundation::NotificationCenter::defaultCenter().addObserver(
        AudioService::kTimedPlayNotification,
        [this](const foundation::Notification& n) { timedPlay.push_back(n.object.value("key", "?")); });
  }
  ~AudioWorld() { foundation::NotificationCenter::defaultCenter().removeObserver(timedPlayObserver); }

  // The calling order of the audio pages: quit, address, listener, play.
  void start(const std::string& url) {
    // quitPlayer must come first: a running player would keep its old address, and quitting after
    // setDelegate would clear the listener again.
    auto& service = AudioService::sharedInstance();
    service.quitPlayer();
    service.setURL(url);
    service.setDelegate(listener.get());
    service.playOrPause();
  }
  void advance(double seconds) { sandbox.advance(seconds); }
};

}  // namespace media_app_test
