/*
 * Records mono 16-bit sound into a CAF or WAVE file and renews the sizes in its header with each
 * top-up. startRecording writes a header for zero samples, then a repeating timer adds sound: with
 * a device, the sink gathers samples in the feed and writeHeard drains them; without one,
 * writeUpTo generates the tone up to the clock's time. Both ways end in writePcm, which appends
 * and has writeSizes patch the header. The feed's mutex guards what the main, opening and device
 * threads share. stop must join the opener and close the device before it writes the rest and
 * closes the file.
 */
#include "platform/media/Microphone.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/LibraryLoader.h"
#include "platform/foundation/Logger.h"
#include "platform/media/CaptureBackend.h"
#include "platform/media/SoundCapture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace media {

namespace {

// About a quarter of full scale: 8000 / 32768 is some 0.24.
constexpr double kToneAmplitude = 8000;
// The free chunk pads the header so that the samples start at 4,096, as the phone's recorder
// writes them.
constexpr uint64_t kCafDataStart = 4096;
// The file header (8 bytes), the head of the "desc" chunk (a 4-byte name and an 8-byte size) and
// its 32 bytes of content.
constexpr uint64_t kCafHeaderBeforeFree = 8 + 12 + 32;
// What is left after the heads of "free" and "data" and the 4-byte edit count: 4096 - 52 - 12 - 12
// - 4 = 4016.
constexpr uint64_t kCafFreeSize = kCafDataStart - kCafHeaderBeforeFree - 12 - 12 - 4;
// 4084: the size stands before the edit count, which ends where the samples begin. writeSizes
// patches it there, so it must agree with the layout cafHeader builds.
constexpr uint64_t kCafDataSizeOffset = kCafDataStart - 4 - 8;
constexpr uint64_t kWaveHeader = 44;

// Writes the lowest `bytes` bytes of the value, highest first; anything above them is dropped.
void putBig(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void putLittle(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string cafHeader(uint64_t dataBytes, double sampleRate) {
  std::string h = "caff";
  putBig(h, 1, 2);  // version
  putBig(h, 0, 2);  // flags
  h += "desc";
  putBig(h, 32, 8);
  // The rate goes in as the bit pattern of the double, which putBig then puts in big-endian order
  // whatever the machine's own order is.
  uint64_t rate;
  std::memcpy(&rate, &sampleRate, sizeof rate);
  putBig(h, rate, 8);
  h += "lpcm";
  putBig(h, 2, 4);  // little-endian samples
  putBig(h, Microphone::kBytesPerSample, 4);
  putBig(h, 1, 4);  // frames per packet
  putBig(h, 1, 4);  // channels
  putBig(h, 16, 4);
  h += "free";
  putBig(h, kCafFreeSize, 8);
  h.append(kCafFreeSize, '\0');
  h += "data";
  putBig(h, dataBytes + 4, 8);  // the edit count belongs to the chunk
  putBig(h, 0, 4);
  return h;
}

std::string waveHeader(uint64_t dataBytes, double sampleRate) {
  std::string h = "RIFF";
  // What follows this field besides the samples: the 44-byte header less its first 8 bytes.
  putLittle(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  putLittle(h, 16, 4);
  putLittle(h, 1, 2);
  putLittle(h, 1, 2);
  putLittle(h, static_cast<uint64_t>(sampleRate), 4);
  putLittle(h, static_cast<uint64_t>(sampleRate) * Microphone::kBytesPerSample, 4);
  putLittle(h, Microphone::kBytesPerSample, 2);
  putLittle(h, 16, 2);
  h += "data";
  putLittle(h, dataBytes, 4);
  return h;
}

}  // namespace

// The library hands over a raw pointer, which the unique_ptr owns from here on. A library that
// cannot be loaded and a device that cannot be opened both come back as errors.
foundation::Result<std::unique_ptr<SoundCaptureDevice>> openSoundCapture(int sampleRate, SoundCaptureSink sink,
                                                                         void* context) {
  using Entry = foundation::Result<SoundCaptureDevice*> (*)(int, SoundCaptureSink, void*);
  static foundation::LibraryEntry<Entry> entry("libtvapp_sound.so", "tvapp_sound_open_capture");
  auto open = entry.get();
  if (!open) return foundation::Error{"the sound library cannot be loaded: " + open.error()};
  auto opened = (*open)(sampleRate, sink, context);
  if (!opened) return opened.failure();
  return std::unique_ptr<SoundCaptureDevice>(*opened);
}

// What the device delivers, shared by the main thread, the thread that opens the device and the
// device's own thread (the sink).
struct Microphone::Feed {
  int rate = 8000;
  std::mutex mutex;
  std::vector<int16_t> heard;  // delivered and not yet written
  uint64_t total = 0;          // samples delivered
  int windowPeak = 0;
  uint64_t windowSamples = 0;
  double level = 0;
  bool started = false;
  std::unique_ptr<SoundCaptureDevice> device;
  std::atomic<bool> failed{false};
  std::thread opener;

  // Runs while the device delivers, so it only stores and measures under the lock; the file is
  // left to the main thread.
  static void sink(void* context, const int16_t* samples, size_t count) {
    auto* feed = static_cast<Feed*>(context);
    std::lock_guard lock(feed->mutex);
    feed->heard.insert(feed->heard.end(), samples, samples + count);
    feed->total += count;
    // Widened to int before abs, since 32768, the size of the lowest sample, does not fit in 16
    // bits.
    for (size_t i = 0; i < count; ++i) feed->windowPeak = std::max(feed->windowPeak, std::abs(int(samples[i])));
    feed->windowSamples += count;
    // At 8,000 Hz a window closes once it holds 800 samples. It closes only at the end of a
    // delivery, so a large one makes it longer. A peak of 16384 gives the level 0.5.
    if (feed->windowSamples >= static_cast<uint64_t>(feed->rate / 10)) {
      feed->level = std::min(1.0, feed->windowPeak / 32768.0);
      feed->windowPeak = 0;
      feed->windowSamples = 0;
    }
  }
};

Microphone::Microphone(double sampleRate) : Microphone(sampleRate, captureBackend() == CaptureBackend::Devices) {}

// A rate of zero or less falls back to kSampleRate, so the divisions by sampleRate_ never meet a
// zero.
Microphone::Microphone(double sampleRate, bool device)
    : sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate), device_(device) {}

Microphone::~Microphone() { stop(); }

bool Microphone::deviceFailed() const { return feed_ && feed_->failed.load(); }

bool Microphone::deviceStarted() const {
  if (!feed_) return false;
  std::lock_guard lock(feed_->mutex);
  return feed_->started && feed_->total > 0;
}

// Before the first recording a device reads 0; after a stop the last level stays, because the feed
// is kept until the next start.
std::optional<double> Microphone::level() const {
  if (!device_) return std::nullopt;
  if (!feed_) return 0.0;
  std::lock_guard lock(feed_->mutex);
  return feed_->level;
}

uint64_t Microphone::headerSize(FileFormat format) { return format == FileFormat::Caf ? kCafDataStart : kWaveHeader; }

// Ends a running recording first, so that its last samples go to the old file before the path,
// format and count are replaced. recording_ turns true only once the header is on file, so after a
// failure stop has nothing to do.
foundation::Result<void> Microphone::startRecording(const std::string& path, FileFormat format) {
  stop();
  feed_.reset();
  path_ = path;
  format_ = format;
  samples_ = 0;
  writeFailed_ = false;
  file_.open(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  if (!file_) return foundation::Error{"cannot write the recording to " + path};
  std::string header = format == FileFormat::Caf ? cafHeader(0, sampleRate_) : waveHeader(0, sampleRate_);
  file_.write(header.data(), static_cast<std::streamsize>(header.size()));
  // Written through now: a disk without room refuses the recording before it starts, not in its
  // middle.
  file_.flush();
  if (!file_) {
    file_.close();
    return foundation::Error{"cannot write the recording to " + path};
  }
  started_ = foundation::Clock::current().monotonic();
  recording_ = true;
  if (device_) {
    feed_ = std::make_shared<Feed>();
    feed_->rate = static_cast<int>(std::lround(sampleRate_));
    // Opening may take a while (a sound server to reach): the window keeps drawing meanwhile.
    feed_->opener = std::thread([feed = feed_.get()] {
      auto opened = openSoundCapture(feed->rate, &Feed::sink, feed);
      std::lock_guard lock(feed->mutex);
      if (opened) {
        feed->device = std::move(*opened);
        feed->started = true;
      } else {
        foundation::log::error("the microphone cannot be opened: " + opened.error());
        feed->failed = true;
      }
    });
  }
  timer_ = foundation::RunLoop::main().scheduleTimer(
      kWriteInterval, true,
      [this](foundation::Timer&) {
        if (device_)
          writeHeard();
        else
          writeUpTo(currentTime());
      },
      foundation::RunLoopMode::Common);
  return {};
}

double Microphone::currentTime() const {
  if (device_) {
    if (!feed_) return static_cast<double>(samples_) / sampleRate_;
    std::lock_guard lock(feed_->mutex);
    return static_cast<double>(feed_->total) / sampleRate_;
  }
  if (!recording_) return static_cast<double>(samples_) / sampleRate_;
  return foundation::Clock::current().monotonic() - started_;
}

// Swaps the waiting samples out under the lock and writes them after it is released, so the sink
// does not wait for the disk.
void Microphone::writeHeard() {
  if (!feed_) return;
  std::vector<int16_t> heard;
  {
    std::lock_guard lock(feed_->mutex);
    heard.swap(feed_->heard);
    // Checked at each top-up; setting `failed` also keeps the loss from being logged again at the
    // next one.
    if (feed_->device && !feed_->failed && !feed_->device->isAlive()) {
      foundation::log::error("the microphone went away while recording");
      feed_->failed = true;
    }
  }
  if (heard.empty()) return;
  std::string pcm;
  pcm.reserve(heard.size() * kBytesPerSample);
  for (int16_t sample : heard) putLittle(pcm, static_cast<uint16_t>(sample), 2);
  writePcm(pcm, heard.size());
}

void Microphone::writeUpTo(double seconds) {
  if (!file_.is_open()) return;
  // Counted from the start of the recording, not from the last top-up, so rounding does not add
  // up. At 8,000 Hz, 0.05 s gives 400; if 390 are written, 10 follow.
  auto target = static_cast<uint64_t>(std::llround(seconds * sampleRate_));
  if (target <= samples_) return;
  std::string pcm;
  pcm.reserve((target - samples_) * kBytesPerSample);
  for (uint64_t i = samples_; i < target; ++i) {
    // The phase comes from the sample's absolute index, so the tone runs on without a jump between
    // two top-ups.
    double phase = 2 * std::numbers::pi * kToneFrequency * static_cast<double>(i) / sampleRate_;
    auto sample = static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(phase)));
    putLittle(pcm, static_cast<uint16_t>(sample), 2);
  }
  writePcm(pcm, target - samples_);
}

void Microphone::writePcm(const std::string& pcm, uint64_t samples) {
  if (!file_.is_open()) return;
  // writeSizes leaves the position inside the header, so each append has to go back to the end
  // first.
  file_.seekp(0, std::ios::end);
  file_.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
  samples_ += samples;
  writeSizes();
  file_.flush();
  if (!file_ && !writeFailed_) {
    writeFailed_ = true;
    foundation::log::error("the microphone could not write to " + path_);
  }
}

// Patches the sizes in place from samples_, which must already count the new samples. For 800
// bytes of sound, CAF gets 804 at offset 4084; WAVE gets 836 at offset 4 and 800 at offset 40.
void Microphone::writeSizes() {
  uint64_t bytes = dataBytes();
  std::string field;
  if (format_ == FileFormat::Caf) {
    putBig(field, bytes + 4, 8);
    file_.seekp(static_cast<std::streamoff>(kCafDataSizeOffset));
  } else {
    std::string riff;
    putLittle(riff, 36 + bytes, 4);
    file_.seekp(4);
    file_.write(riff.data(), 4);
    putLittle(field, bytes, 4);
    file_.seekp(static_cast<std::streamoff>(kWaveHeader - 4));
  }
  file_.write(field.data(), static_cast<std::streamsize>(field.size()));
}

void Microphone::stop() {
  if (!recording_) return;
  if (feed_) {
    // The opener may still be storing the device; only after the join is it certain whether there
    // is one to close.
    if (feed_->opener.joinable()) feed_->opener.join();
    // Closed first: nothing is delivered after what is written below.
    std::unique_ptr<SoundCaptureDevice> device;
    {
      std::lock_guard lock(feed_->mutex);
      device = std::move(feed_->device);
    }
    // Closed outside the lock: the sink takes the same mutex, so a close that waits for a running
    // delivery would otherwise hang.
    device.reset();
    writeHeard();
  } else {
    // Must come before recording_ is cleared: after that currentTime gives only the written
    // samples, and the tail since the last top-up would be lost.
    writeUpTo(currentTime());
  }
  recording_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
  file_.close();
}

}  // namespace media
