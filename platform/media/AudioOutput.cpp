#include "platform/media/AudioOutput.h"

#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace media {

namespace {

constexpr const char* kDeviceLibraryName = "libtvapp_sound.so";
constexpr const char* kDeviceEntryName = "tvapp_sound_open_device";
using OpenDeviceEntry = foundation::Result<AudioDevice*> (*)(AudioMixFn, void*);

// More than this much sound buffered ahead is a producer that runs away: the oldest goes.
constexpr double kMostBufferedSeconds = 10.0;
// How often the WAV file's sizes are brought up to date while it grows (seconds of sound).
constexpr uint64_t kSizeUpdateFrames = kAudioSampleRate;
constexpr double kStreamResyncTolerance = AudioOutput::kResyncTolerance;
constexpr double kSeamTolerance = 0.005;

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void putLittleEndian(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = uint8_t(value >> (8 * i));
}

// The 44-byte header of a 16-bit PCM RIFF WAVE file holding `frames` frames.
std::vector<uint8_t> waveHeader(uint64_t frames) {
  constexpr uint32_t kBytesPerFrame = kAudioChannels * 2;
  const uint64_t data = std::min<uint64_t>(frames * kBytesPerFrame, 0xFFFFFFFFu - 36);
  std::vector<uint8_t> h(44, 0);
  std::memcpy(h.data(), "RIFF", 4);
  putLittleEndian(&h[4], uint32_t(36 + data), 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  putLittleEndian(&h[16], 16, 4);
  putLittleEndian(&h[20], 1, 2);  // PCM
  putLittleEndian(&h[22], kAudioChannels, 2);
  putLittleEndian(&h[24], kAudioSampleRate, 4);
  putLittleEndian(&h[28], kAudioSampleRate * kBytesPerFrame, 4);
  putLittleEndian(&h[32], kBytesPerFrame, 2);
  putLittleEndian(&h[34], 16, 2);
  std::memcpy(&h[36], "data", 4);
  putLittleEndian(&h[40], uint32_t(data), 4);
  return h;
}

void mixCallback(void* context, float* out, size_t frames, double ahead) {
  static_cast<AudioOutput*>(context)->mix(out, frames, ahead);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AudioStream

void AudioStream::push(double pts, std::vector<float> samples) {
  if (samples.size() < kAudioChannels || !std::isfinite(pts)) return;
  samples.resize(samples.size() / kAudioChannels * kAudioChannels);
  std::lock_guard lock(mutex_);
  if (discarding_) return;
  // A chunk that follows the last one within a few samples follows it exactly: the decoder's
  // time stamps and the converter's sample counts round differently, and a sample of silence or
  // one lost at every seam would be heard as a crackle.
  if (lastEnd_ && std::fabs(pts - *lastEnd_) < kSeamTolerance) pts = *lastEnd_;
  chunks_.push_back(Chunk{pts, std::move(samples)});
  lastEnd_ = chunks_.back().end();
  while (chunks_.size() > 1 && chunks_.back().end() - chunks_.front().pts > kMostBufferedSeconds) chunks_.pop_front();
}

void AudioStream::flush() {
  std::lock_guard lock(mutex_);
  chunks_.clear();
  lastEnd_.reset();
  cursorValid_ = false;
}

void AudioStream::discard() {
  std::lock_guard lock(mutex_);
  discarding_ = true;
  chunks_.clear();
}

void AudioStream::setVolume(float volume) {
  if (std::isfinite(volume)) volume_ = std::clamp(volume, 0.0f, 1.0f);
}

std::optional<double> AudioStream::bufferedEndForTesting() const {
  std::lock_guard lock(mutex_);
  if (chunks_.empty()) return std::nullopt;
  return chunks_.back().end();
}

void AudioStream::mixInto(float* out, size_t frames, double ahead, float gain) {
  // The clock is read first, outside this stream's lock: the decoding thread takes the clock's lock
  // and then this one.
  const ClockReading clock = clock_ ? clock_() : ClockReading{};
  std::lock_guard lock(mutex_);
  if (!clock.running) {
    // Paused, stalled or seeking: nothing of this item is heard, and what is buffered waits.
    cursorValid_ = false;
    return;
  }
  const double rate = kAudioSampleRate;
  const double halfFrame = 0.5 / rate;
  const double due = clock.position + ahead;
  if (!cursorValid_ || std::fabs(cursor_ - due) > kStreamResyncTolerance) cursor_ = due;
  cursorValid_ = true;
  const float g = gain * volume_.load();
  double t = cursor_;
  size_t written = 0;
  while (written < frames) {
    while (!chunks_.empty() && chunks_.front().end() <= t + halfFrame) chunks_.pop_front();
    if (chunks_.empty()) break;  // the decoder is behind: silence for the rest
    const Chunk& chunk = chunks_.front();
    if (chunk.pts > t + halfFrame) {
      // A gap before the next chunk (the stream starts later, or data is missing): silence.
      size_t gap = size_t(std::llround((chunk.pts - t) * rate));
      gap = std::clamp<size_t>(gap, 1, frames - written);
      written += gap;
      t += gap / rate;
      continue;
    }
    const size_t offset = size_t(std::max<long long>(0, std::llround((t - chunk.pts) * rate)));
    if (offset >= chunk.frames()) {
      chunks_.pop_front();
      continue;
    }
    const size_t n = std::min(frames - written, chunk.frames() - offset);
    if (g != 0) {
      const float* from = chunk.samples.data() + offset * kAudioChannels;
      float* to = out + written * kAudioChannels;
      for (size_t k = 0; k < n * kAudioChannels; ++k) to[k] += from[k] * g;
    }
    written += n;
    t = chunk.pts + double(offset + n) / rate;
  }
  cursor_ += double(frames) / rate;
}

// ---------------------------------------------------------------------------------------------
// AudioOutput

// The application's output: its application object makes it, and its end closes it.
AudioOutput& AudioOutput::shared() {
  return foundation::ServiceHost::current().service<AudioOutput>(
      [] { return std::unique_ptr<AudioOutput>(new AudioOutput()); });
}

// The writer thread, the device (whose thread mixes through this object) and the session poll
// must all have stopped before the members they use go.
AudioOutput::~AudioOutput() { close(); }

void AudioOutput::useSystem() {
  close();
  kind_ = Kind::System;
}

foundation::Result<void> AudioOutput::useFile(const std::string& path) {
  close();
  kind_ = Kind::None;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return foundation::Error{"cannot write " + path + ": " + std::strerror(errno)};
  const auto header = waveHeader(0);
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
    std::fclose(file);
    return foundation::Error{"cannot write " + path};
  }
  std::fflush(file);
  kind_ = Kind::File;
  filePath_ = path;
  file_ = file;
  framesWritten_ = 0;
  fileStart_ = steadySeconds();
  fileStop_ = false;
  fileThread_ = std::thread([this] { writeFileLoop(); });
  return {};
}

void AudioOutput::close() {
  if (fileThread_.joinable()) {
    fileStop_ = true;
    fileThread_.join();
  }
  if (file_) {
    std::lock_guard lock(fileMutex_);
    writeFileUpTo(steadySeconds() - fileStart_);
    writeWaveSizes();
    std::fclose(file_);
    file_ = nullptr;
  }
  if (deviceThread_.joinable()) deviceThread_.join();
  device_.reset();
  if (sessionTimer_) sessionTimer_->invalidate();
  sessionTimer_.reset();
}

bool AudioOutput::takesSound() {
  if (kind_ == Kind::File) return file_ != nullptr;
  if (kind_ != Kind::System) return false;
  if (!deviceTried_) {
    deviceTried_ = true;
    deviceThread_ = std::thread([this] { openDevice(); });
  }
  return !deviceMissing_.load();
}

void AudioOutput::openDevice() {
  std::unique_ptr<AudioDevice> device;
  static foundation::LibraryEntry<OpenDeviceEntry> entry(kDeviceLibraryName, kDeviceEntryName);
  auto open = entry.get();
  std::string error = open.error();
  if (open) {
    auto opened = (*open)(&mixCallback, this);
    error = opened.error();
    if (opened) device.reset(*opened);
  }
  if (device) {
    device_ = std::move(device);
    return;
  }
  foundation::log::info("no sound device (" + error + "): playback keeps time silently");
  // What was opened meanwhile lets go of its sound.
  deviceMissing_ = true;
  std::lock_guard lock(mutex_);
  for (const auto& weak : streams_)
    if (auto stream = weak.lock()) stream->discard();
  cues_.clear();
}

void AudioOutput::startSessionPoll() {
  refreshSession();
  if (sessionTimer_) return;
  sessionTimer_ = foundation::RunLoop::main().scheduleTimer(
      kSessionPollInterval, true, [this](foundation::Timer&) { refreshSession(); }, foundation::RunLoopMode::Common);
}

std::shared_ptr<AudioStream> AudioOutput::openStream(AudioStream::ClockFn clock) {
  if (!takesSound()) return nullptr;
  startSessionPoll();
  auto stream = std::make_shared<AudioStream>(std::move(clock));
  std::lock_guard lock(mutex_);
  // The device may have turned out missing meanwhile (it is told under this lock).
  if (deviceMissing_) return nullptr;
  std::erase_if(streams_, [](const auto& s) { return s.expired(); });
  streams_.push_back(stream);
  return stream;
}

void AudioOutput::playCue(std::vector<float> samples) {
  if (samples.empty() || !takesSound()) return;
  startSessionPoll();
  std::lock_guard lock(mutex_);
  cues_.push_back(Cue{std::move(samples), 0});
}

void AudioOutput::refreshSession() {
  const std::string& category = AudioSession::sharedInstance().category();
  const bool recordsOnly = category == kAudioSessionCategoryRecord;
  const bool playsInBackground =
      category == kAudioSessionCategoryPlayback || category == kAudioSessionCategoryPlayAndRecord;
  const bool background = ui::Application::sharedApplication().applicationState() == ui::ApplicationState::Background;
  audible_ = !recordsOnly && (!background || playsInBackground);
  master_ = float(std::clamp(SystemVolume::shared().value(), 0.0, 1.0));
}

void AudioOutput::mix(float* out, size_t frames, double ahead) {
  std::fill(out, out + frames * kAudioChannels, 0.0f);
  std::vector<std::shared_ptr<AudioStream>> streams;
  {
    std::lock_guard lock(mutex_);
    for (const auto& weak : streams_)
      if (auto stream = weak.lock()) streams.push_back(std::move(stream));
  }
  const float gain = audible_.load() ? master_.load() : 0.0f;
  for (const auto& stream : streams) stream->mixInto(out, frames, ahead, gain);
  {
    std::lock_guard lock(mutex_);
    const float cueGain = master_.load();
    for (auto& cue : cues_) {
      const size_t left = (cue.samples.size() - cue.played) / kAudioChannels;
      const size_t n = std::min(left, frames);
      for (size_t k = 0; k < n * kAudioChannels; ++k) out[k] += cue.samples[cue.played + k] * cueGain;
      cue.played += n * kAudioChannels;
    }
    std::erase_if(cues_, [](const Cue& cue) { return cue.played >= cue.samples.size(); });
  }
  for (size_t k = 0; k < frames * kAudioChannels; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

void AudioOutput::writeFileLoop() {
  while (!fileStop_) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kFileWriteInterval));
    std::lock_guard lock(fileMutex_);
    if (!writeFileUpTo(steadySeconds() - fileStart_)) {
      foundation::log::error("the sound file " + filePath_ + " cannot be written on: " + std::strerror(errno));
      return;
    }
  }
}

bool AudioOutput::writeFileUpTo(double seconds) {
  if (!file_) return false;
  const auto target = uint64_t(std::max<long long>(0, std::llround(seconds * kAudioSampleRate)));
  if (target <= framesWritten_) return true;
  const size_t due = size_t(target - framesWritten_);
  std::vector<float> mixed(due * kAudioChannels);
  // The frames cover the time since the last write: they were heard `due` frames ago up to now.
  mix(mixed.data(), due, -double(due) / kAudioSampleRate);
  std::vector<uint8_t> bytes(mixed.size() * 2);
  for (size_t k = 0; k < mixed.size(); ++k) {
    const auto value = int16_t(std::lround(std::clamp(mixed[k], -1.0f, 1.0f) * 32767.0f));
    putLittleEndian(&bytes[k * 2], uint16_t(value), 2);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
  const uint64_t before = framesWritten_ / kSizeUpdateFrames;
  framesWritten_ = target;
  if (framesWritten_ / kSizeUpdateFrames != before) writeWaveSizes();
  return std::fflush(file_) == 0;
}

void AudioOutput::writeWaveSizes() {
  if (!file_) return;
  const auto header = waveHeader(framesWritten_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}

}  // namespace media
