#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

// The microphone. What it hears is written as a real file of 16-bit little-endian mono PCM at the
// rate asked for (8,000 Hz for the chat), so that the converters, uploads and players downstream get
// the same bytes a phone would give them. With the devices back end (CaptureBackend.h) it hears the
// desktop's default capture device, opened on a thread of its own and converted on the device's;
// the stand-in hears a generated tone and keeps the run loop's clock. The file is topped up on the
// main thread (a timer in the common modes, so a held finger does not stop it); its sizes are exact
// once stopped. Main thread only.
namespace media {

class SoundCaptureDevice;

class Microphone {
 public:
  enum class FileFormat {
    // Core Audio Format: "caff", then the chunks "desc", "free" and "data" in this order.
    Caf,
    // RIFF WAVE with a 16-byte format chunk.
    Wave,
  };
  static constexpr double kSampleRate = 8000;
  static constexpr int kBytesPerSample = 2;
  static constexpr double kToneFrequency = 440;
  // How often the file is topped up while recording.
  static constexpr double kWriteInterval = 0.05;

  // Hears at `sampleRate` samples a second (the chat's recorder at 8,000 Hz, the video recorder's at
  // 44,100 Hz), through the back end the application object has chosen.
  explicit Microphone(double sampleRate = kSampleRate);
  Microphone(double sampleRate, bool device);
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // Starts a new recording at the path (replacing the file). Fails with the reason when the file
  // cannot be written.
  foundation::Result<void> startRecording(const std::string& path, FileFormat format = FileFormat::Caf);
  // Writes the samples up to now and closes the file with its sizes set. Harmless when idle.
  void stop();
  bool isRecording() const { return recording_; }
  // Whether a write of the current (or last) recording failed (a full disk): the file lacks sound.
  bool writeFailed() const { return writeFailed_; }
  // Seconds recorded so far: with a device, the seconds it has delivered.
  double currentTime() const;
  bool usesDevice() const { return device_; }
  // The device could not be opened, or went away while recording: what it had delivered stays in
  // the file (the recording goes on until stopped, but hears nothing more).
  bool deviceFailed() const;
  // Whether the device is open and has delivered sound yet.
  bool deviceStarted() const;
  // The loudness of what the device delivered last (its peak over some 0.1 s, 0 to 1); none for
  // the stand-in.
  std::optional<double> level() const;
  const std::string& path() const { return path_; }
  // PCM bytes written so far.
  uint64_t dataBytes() const { return samples_ * kBytesPerSample; }

  // Offset of the first sample in files this stand-in writes.
  static uint64_t headerSize(FileFormat format);
  double sampleRate() const { return sampleRate_; }

 private:
  struct Feed;
  void writeUpTo(double seconds);
  void writeHeard();
  void writePcm(const std::string& pcm, uint64_t samples);
  void writeSizes();

  double sampleRate_;
  std::string path_;
  FileFormat format_ = FileFormat::Caf;
  std::fstream file_;
  foundation::TimerRef timer_;
  double started_ = 0;
  uint64_t samples_ = 0;
  bool recording_ = false;
  bool writeFailed_ = false;
  bool device_ = false;
  std::shared_ptr<Feed> feed_;
};

}  // namespace media
