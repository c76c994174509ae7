/*
 * Records the microphone into one file, either directly or by way of a temporary WAVE file.
 * prepareToRecord() decides whether the settings can be written, and record() runs it first when
 * no earlier check has passed. Linear PCM goes straight to path_; for a compressed format the
 * microphone fills the file named by pcmPathFor(), which stop() encodes into path_ and then
 * deletes. The check and the conversion both take the encoder's name from encoderFor().
 */
#include "platform/media/SoundRecorder.h"

#include "platform/foundation/Logger.h"
#include "platform/media/MediaErrorText.h"
#include "platform/media/VideoCodec.h"

#include <cstdio>

namespace media {

namespace {

bool isWaveFile(const std::string& path) {
  constexpr std::string_view tail = ".wav";
  // The length test comes first because the subtraction would wrap around for a path shorter than
  // the tail. The match is case-sensitive: "a.wav" passes, "a.WAV" does not.
  return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

std::string pcmPathFor(const std::string& path) { return path + ".pcm.wav"; }

}  // namespace

SoundRecorder::SoundRecorder(std::string path, SoundRecorderSettings settings)
    : path_(std::move(path)), settings_(settings) {}

SoundRecorder::~SoundRecorder() { stop(); }

std::string SoundRecorder::encoderFor(uint32_t formatID) {
  if (formatID == kAudioFormatMPEG4AAC) return "aac";
  if (formatID == kAudioFormatAppleLossless) return "alac";
  if (formatID == kAudioFormatAppleIMA4) return "adpcm_ima_qt";
  if (formatID == kAudioFormatiLBC) return "libilbc";
  if (formatID == kAudioFormatULaw) return "pcm_mulaw";
  return {};
}

std::optional<SoundRecorderError> SoundRecorder::prepareToRecord() {
  // Cleared first, so that after a failed check record() checks again instead of relying on an
  // earlier pass.
  prepared_ = false;
  const SoundRecorderSettings& s = settings_;
  // The person reads that the format cannot be recorded; why, in the recorder's words, is logged.
  auto unsupported = [this](const std::string& why) {
    foundation::log::info("sound recorder: " + path_ + " cannot be recorded: " + why);
    return SoundRecorderError{error_text::kCannotRecordFormat, kAudioFileUnsupportedDataFormatError};
  };
  if (s.sampleRate <= 0 || s.numberOfChannels != 1) return unsupported("the microphone records one channel");
  if (s.formatID == kAudioFormatLinearPCM) {
    if (s.linearPCMBitDepth != 16 || s.linearPCMIsFloat || s.linearPCMIsBigEndian)
      return unsupported("linear PCM is recorded as 16-bit little-endian integers");
  } else {
    const std::string encoder = encoderFor(s.formatID);
    VideoCodec* codec = videoCodec();
    if (encoder.empty() || !codec || !codec->hasEncoder(encoder)) return unsupported("no encoder for the format");
  }
  prepared_ = true;
  return std::nullopt;
}

bool SoundRecorder::record() {
  if (!prepared_ && prepareToRecord()) return false;
  const bool pcm = settings_.formatID == kAudioFormatLinearPCM;
  microphone_ = std::make_unique<Microphone>(settings_.sampleRate);
  const std::string target = pcm ? path_ : pcmPathFor(path_);
  // "take.caf" in linear PCM is written as Caf and "take.wav" as Wave; AAC for "take.m4a" is first
  // written as Wave to "take.m4a.pcm.wav".
  const auto format = pcm && !isWaveFile(path_) ? Microphone::FileFormat::Caf : Microphone::FileFormat::Wave;
  if (auto started = microphone_->startRecording(target, format); !started) {
    foundation::log::error(started.error());
    microphone_.reset();
    return false;
  }
  return true;
}

void SoundRecorder::stop() {
  if (!microphone_ || !microphone_->isRecording()) return;
  microphone_->stop();
  if (settings_.formatID == kAudioFormatLinearPCM) return;
  const std::string pcm = pcmPathFor(path_);
  // This text stands when videoCodec() gives null; otherwise transcodeSound() replaces it, with an
  // empty string on success.
  std::string error = "the media encoding library cannot be loaded";
  if (VideoCodec* codec = videoCodec())
    error = codec->transcodeSound(pcm, path_, encoderFor(settings_.formatID), static_cast<int>(settings_.sampleRate),
                                  settings_.numberOfChannels, settings_.encoderBitRate);
  if (!error.empty()) foundation::log::error("the sound recorder could not write " + path_ + ": " + error);
  std::remove(pcm.c_str());
}

}  // namespace media
