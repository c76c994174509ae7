#pragma once

#include "platform/media/Microphone.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The sound recorder of the platform (a recorder on one file with its format settings). What the
// microphone stand-in hears goes into the file: linear PCM as it comes (RIFF WAVE for a ".wav"
// file, else a Core Audio file); the compressed formats through the FFmpeg encoders where the
// libraries have one, converted when the recording stops. Main thread only.
namespace media {

constexpr uint32_t fourCharCode(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}

inline constexpr uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");
inline constexpr uint32_t kAudioFormatMPEG4AAC = fourCharCode("aac ");
inline constexpr uint32_t kAudioFormatAppleLossless = fourCharCode("alac");
inline constexpr uint32_t kAudioFormatAppleIMA4 = fourCharCode("ima4");
inline constexpr uint32_t kAudioFormatiLBC = fourCharCode("ilbc");
inline constexpr uint32_t kAudioFormatULaw = fourCharCode("ulaw");
// The platform's answer to a format it cannot write.
inline constexpr uint32_t kAudioFileUnsupportedDataFormatError = fourCharCode("fmt?");

enum class AudioQuality { Min = 0, Low = 0x20, Medium = 0x40, High = 0x60, Max = 0x7F };

struct SoundRecorderSettings {
  uint32_t formatID = kAudioFormatLinearPCM;
  double sampleRate = 44100;
  int numberOfChannels = 1;
  int linearPCMBitDepth = 16;
  bool linearPCMIsBigEndian = false;
  bool linearPCMIsFloat = false;
  int64_t encoderBitRate = 0;  // 0: the encoder's own
  int encoderBitDepthHint = 16;
  AudioQuality encoderAudioQuality = AudioQuality::Medium;
};

struct SoundRecorderError {
  std::string localizedDescription;
  uint32_t code = 0;
};

class SoundRecorder {
 public:
  SoundRecorder(std::string path, SoundRecorderSettings settings);
  ~SoundRecorder();
  SoundRecorder(const SoundRecorder&) = delete;
  SoundRecorder& operator=(const SoundRecorder&) = delete;

  const std::string& path() const { return path_; }
  const SoundRecorderSettings& settings() const { return settings_; }
  // Whether the file can be written in the format; the reason when not.
  [[nodiscard]] std::optional<SoundRecorderError> prepareToRecord();
  bool record();
  // Ends the recording; a compressed format is written now.
  void stop();
  bool isRecording() const { return microphone_ && microphone_->isRecording(); }
  double currentTime() const { return microphone_ ? microphone_->currentTime() : 0; }

 private:
  // The encoder's name for a compressed format; empty for linear PCM.
  static std::string encoderFor(uint32_t formatID);

  std::string path_;
  SoundRecorderSettings settings_;
  std::unique_ptr<Microphone> microphone_;
  bool prepared_ = false;
};

}  // namespace media
