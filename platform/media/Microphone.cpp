#include "platform/media/Microphone.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace media {

namespace {

constexpr double kToneAmplitude = 8000;
// The free chunk pads the header so that the samples start at 4,096, as the phone's recorder
// writes them.
constexpr uint64_t kCafDataStart = 4096;
constexpr uint64_t kCafHeaderBeforeFree = 8 + 12 + 32;
constexpr uint64_t kCafFreeSize = kCafDataStart - kCafHeaderBeforeFree - 12 - 12 - 4;
constexpr uint64_t kCafDataSizeOffset = kCafDataStart - 4 - 8;
constexpr uint64_t kWaveHeader = 44;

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

Microphone::Microphone(double sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {}

Microphone::~Microphone() { stop(); }

uint64_t Microphone::headerSize(FileFormat format) { return format == FileFormat::Caf ? kCafDataStart : kWaveHeader; }

foundation::Result<void> Microphone::startRecording(const std::string& path, FileFormat format) {
  stop();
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
  timer_ = foundation::RunLoop::main().scheduleTimer(
      kWriteInterval, true, [this](foundation::Timer&) { writeUpTo(currentTime()); }, foundation::RunLoopMode::Common);
  return {};
}

double Microphone::currentTime() const {
  if (!recording_) return static_cast<double>(samples_) / sampleRate_;
  return foundation::Clock::current().monotonic() - started_;
}

void Microphone::writeUpTo(double seconds) {
  if (!file_.is_open()) return;
  auto target = static_cast<uint64_t>(std::llround(seconds * sampleRate_));
  if (target <= samples_) return;
  std::string pcm;
  pcm.reserve((target - samples_) * kBytesPerSample);
  for (uint64_t i = samples_; i < target; ++i) {
    double phase = 2 * std::numbers::pi * kToneFrequency * static_cast<double>(i) / sampleRate_;
    auto sample = static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(phase)));
    putLittle(pcm, static_cast<uint16_t>(sample), 2);
  }
  file_.seekp(0, std::ios::end);
  file_.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
  samples_ = target;
  writeSizes();
  file_.flush();
  if (!file_ && !writeFailed_) {
    writeFailed_ = true;
    foundation::log::error("the microphone could not write to " + path_);
  }
}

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
  writeUpTo(currentTime());
  recording_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
  file_.close();
}

}  // namespace media
