#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Microphone.h"
#include "platform/media/Player.h"

#include <cstdint>
#include <memory>
#include <string>

class AudioRecordPlayDelegate {
 public:
  virtual ~AudioRecordPlayDelegate() = default;
  // Playback of the file given with this tag has ended (or was stopped).
  virtual void finishPlayer(int64_t tag) {}
};

// The application's voice recorder and player: records linear PCM (mono, 8,000 Hz, 16 bits) into a
// CAF file through the microphone, and plays one audio file at a time through the loudspeaker.
class AudioRecordPlay {
 public:
  static constexpr const char* kPlayerFailedFormat = "ERror creating player: %@";
  // What the HUD says of a clip the decoder cannot read.
  static constexpr const char* kUnplayableText = "语音无法播放";

  static AudioRecordPlay& sharedInstance();
  // Ends what plays and records: the observations it placed capture it.
  ~AudioRecordPlay();

  // The address may be a path or a "file://" address; an existing file is replaced. False (logged)
  // when the file cannot be written.
  bool startRecording(const std::string& fileUrl);
  // Whether the last recording could not be written whole (it could not start, or a write failed).
  bool recordingFailed() const;
  void Stop();
  bool isRecording() const;

  // Plays the file's contents in whatever format the decoder reads (WAV, CAF, MP3, AMR and the
  // rest); a file it cannot read is logged with its reason and said in the HUD. Always 0.
  int play(const std::string& fileUrl, int64_t tag);
  bool isPlaying() const;
  void stopPlay();
  void audioPlayerDidFinishPlaying(bool successfully);

  // Held weakly: the bubble that animates during playback may go before playback ends.
  std::shared_ptr<AudioRecordPlayDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<AudioRecordPlayDelegate>& delegate) { delegate_ = delegate; }

  const std::shared_ptr<media::Player>& player() const { return player_; }
  media::Microphone* recorder() const { return recorder_.get(); }

  // A path for a "file://" address or a path.
  static std::string pathOfFileUrl(const std::string& fileUrl);
  // The logged reason of a player that could not be made: the error's description and the
  // decoder's reason.
  static std::string failureText(const media::Error* error);

 private:
  friend class AppServices;
  AudioRecordPlay();
  void dropPlayer();

  std::unique_ptr<media::Microphone> recorder_;
  std::shared_ptr<media::Player> player_;
  foundation::ObserverToken endObserver_;
  media::ObservationToken statusObserver_;
  int64_t tag_ = -1;
  bool startFailed_ = false;
  bool ended_ = false;
  std::weak_ptr<AudioRecordPlayDelegate> delegate_;
};
