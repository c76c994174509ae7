#pragma once

#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What is heard: the players' sound and the short cue sounds, mixed into one output. The output is
// the system's sound service (PulseAudio, PipeWire or ALSA, through the sound library, which is
// loaded when the first sound plays), a WAV file of exactly what would be heard, or nothing (the
// tests, and a machine without a sound device, where playback keeps time silently).
//
// Samples are 32-bit floats, two channels interleaved, at kSampleRate. A player's sound is a
// stream of chunks stamped with their time on the item's time line: the mixer plays what the
// item's clock says is due when the buffer it fills will be heard, so pausing, seeking and the
// video pictures (paced by the same clock) stay in step with the sound.
namespace media {

inline constexpr int kAudioSampleRate = 48000;
inline constexpr int kAudioChannels = 2;

// One player item's sound. The decoding thread pushes chunks; the mixer (the output's thread)
// reads them where the item's clock stands. Thread-safe.
class AudioStream {
 public:
  // Where the item's clock stands now: whether it runs, and the seconds on the item's time line.
  struct ClockReading {
    bool running = false;
    double position = 0;
  };
  using ClockFn = std::function<ClockReading()>;

  explicit AudioStream(ClockFn clock) : clock_(std::move(clock)) {}

  // Interleaved stereo samples at kAudioSampleRate whose first frame belongs at `pts` seconds.
  void push(double pts, std::vector<float> samples);
  // Forgets what was pushed (a seek).
  void flush();
  // The player's volume, 0…1.
  void setVolume(float volume);
  float volume() const { return volume_.load(); }
  // The end, on the item's time line, of the sound pushed so far; none when nothing is buffered.
  std::optional<double> bufferedEndForTesting() const;

  // Adds `frames` frames of what is heard `ahead` seconds from now (negative: already past) into
  // `out`, times `gain`.
  void mixInto(float* out, size_t frames, double ahead, float gain);
  // Nothing pushed is kept any more (the output turned out to have no device).
  void discard();

 private:
  struct Chunk {
    double pts;
    std::vector<float> samples;
    size_t frames() const { return samples.size() / kAudioChannels; }
    double end() const { return pts + double(frames()) / kAudioSampleRate; }
  };
  ClockFn clock_;
  mutable std::mutex mutex_;
  std::deque<Chunk> chunks_;
  std::optional<double> lastEnd_;  // where the last chunk pushed ends
  bool discarding_ = false;
  std::atomic<float> volume_{1.0f};
  // Where the last mixed buffer ended on the item's time line: the next buffer goes on from there
  // while the clock agrees, so the timing jitter of the output's calls never cuts the sound.
  double cursor_ = 0;
  bool cursorValid_ = false;
};

// A place the mixed sound goes: the system's sound device, opened by the sound library.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
};

class AudioOutput {
 public:
  enum class Kind { None, System, File };
  // How far off the item's clock a stream's sound may drift before it is put back in place (the
  // sound device's clock and the system clock go at slightly different speeds).
  static constexpr double kResyncTolerance = 0.04;
  // How often the WAV file is written, and the audio session and volumes read.
  static constexpr double kFileWriteInterval = 0.02;
  static constexpr double kSessionPollInterval = 0.2;

  static AudioOutput& shared();
  // Closes the output (its application object ends without close()).
  ~AudioOutput();

  // The output is chosen once by the program, on the main thread, before anything plays.
  // The system's sound service; the sound library is loaded and the device opened when the first
  // sound plays, on a thread of its own (a sound server can take seconds to answer, and the
  // screen goes on meanwhile). Without a device the sound is dropped, with one log line.
  void useSystem();
  // A WAV file (16-bit PCM, stereo, kAudioSampleRate) of what is heard from now on; its sizes are
  // kept up to date while it grows. Fails with the reason when the file cannot be written.
  foundation::Result<void> useFile(const std::string& path);
  Kind kind() const { return kind_; }
  // Writes what is left and closes the output (the program's end). Nothing is heard afterwards.
  void close();

  // A stream for one item's sound (main thread); null when nothing is heard (no output, or the
  // device is known to be missing).
  std::shared_ptr<AudioStream> openStream(AudioStream::ClockFn clock);
  // A short sound (interleaved stereo at kAudioSampleRate), heard once from now (main thread).
  void playCue(std::vector<float> samples);

  // Reads the audio session, the application's state and the system volume (main thread): a
  // session that only records, or an application in the background without a playback session,
  // is not heard; the system volume scales everything.
  void refreshSession();
  bool isAudibleForTesting() const { return audible_.load(); }
  float masterGainForTesting() const { return master_.load(); }

  // The mixer: `frames` frames, interleaved stereo, of what is heard `ahead` seconds from now.
  // Called by the output's thread.
  void mix(float* out, size_t frames, double ahead);

 private:
  AudioOutput() = default;
  // Whether sound is taken (main thread); starts opening the device on the first call.
  bool takesSound();
  void openDevice();
  void writeFileLoop();
  bool writeFileUpTo(double seconds);
  void writeWaveSizes();
  void startSessionPoll();

  Kind kind_ = Kind::None;
  std::mutex mutex_;  // streams_, cues_ (main thread and the output's thread)
  std::vector<std::weak_ptr<AudioStream>> streams_;
  struct Cue {
    std::vector<float> samples;
    size_t played = 0;
  };
  std::vector<Cue> cues_;
  std::atomic<bool> audible_{true};
  std::atomic<float> master_{0.5f};

  // The system's device, once opened; the attempt is made once, on its own thread.
  std::unique_ptr<AudioDevice> device_;
  bool deviceTried_ = false;
  std::atomic<bool> deviceMissing_{false};
  std::thread deviceThread_;

  // The WAV file and its writer thread.
  std::string filePath_;
  std::FILE* file_ = nullptr;
  uint64_t framesWritten_ = 0;
  double fileStart_ = 0;
  std::thread fileThread_;
  std::mutex fileMutex_;
  std::atomic<bool> fileStop_{false};

  foundation::TimerRef sessionTimer_;
};

// A whole short sound file decoded to interleaved stereo at kAudioSampleRate by the media library
// (loaded on first use), or the reason it cannot be read.
foundation::Result<std::vector<float>> decodeSoundFile(const std::string& path);

// The sound library's mixer callback: `frames` frames of what is heard `ahead` seconds from now.
using AudioMixFn = void (*)(void* context, float* out, size_t frames, double ahead);

}  // namespace media

// The sound library's entry, looked up by this name after loading: opens the system's default
// output for kAudioSampleRate stereo floats, its thread calling `mix`; the reason when there is no
// device.
extern "C" foundation::Result<media::AudioDevice*> tvapp_sound_open_device(media::AudioMixFn mix, void* context);
