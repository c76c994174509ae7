#pragma once

#include "platform/media/Player.h"
#include "platform/media/SoundRecorder.h"

#include <cstdint>
#include <memory>
#include <string>

// The recorder's separate sound: one file per segment, in the format `recordEncoding` chooses
// (6: linear PCM, 44,100 Hz, mono, 16-bit little-endian; 1 to 5 compressed). A new platform recorder
// is made on every start, and a new player on every play.
class AudioRecorder {
 public:
  enum Encoding : int64_t { ENC_AAC = 1, ENC_ALAC = 2, ENC_IMA4 = 3, ENC_ILBC = 4, ENC_ULAW = 5, ENC_PCM = 6 };

  AudioRecorder() = default;
  int64_t recordEncoding() const { return recordEncoding_; }
  void setRecordEncoding(int64_t encoding) { recordEncoding_ = encoding; }

  // A file path or file URL.
  void startRecording(const std::string& url);
  void stopRecording();
  void playRecording(const std::string& url);
  void stopPlaying();

  // The settings an encoding records with.
  static media::SoundRecorderSettings settingsFor(int64_t encoding);
  const std::unique_ptr<media::SoundRecorder>& audioRecorder() const { return audioRecorder_; }

 private:
  int64_t recordEncoding_ = ENC_AAC;
  std::unique_ptr<media::SoundRecorder> audioRecorder_;
  std::shared_ptr<media::Player> audioPlayer_;
};
