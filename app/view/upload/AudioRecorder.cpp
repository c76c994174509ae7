/*
 * Records sound to a file and plays a recording back, through one platform recorder and one player
 * held as members. The stored encoding is read only when a recording starts and is turned into
 * settings by `settingsFor`, so changing it mid-recording affects the next start. Starting a
 * recording or playing one switches the shared audio session to the matching category first. The
 * two stop methods do nothing when there is nothing to stop.
 */
#include "view/upload/AudioRecorder.h"

#include "platform/foundation/Logger.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Composition.h"

#include <cstdio>

namespace audio_recorder {

constexpr double kSampleRate = 44100.0;
constexpr int64_t kCompressedBitRate = 12800;

// The error code's four characters, as the platform prints an OSStatus.
std::string fourChars(uint32_t code) {
  std::string text(4, ' ');
  // Takes the highest byte first: 0x666D743F is shifted by 24, 16, 8 and 0 bits and gives "fmt?".
  for (int i = 0; i < 4; ++i) text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

}  // namespace audio_recorder

media::SoundRecorderSettings AudioRecorder::settingsFor(int64_t encoding) {
  media::SoundRecorderSettings s;
  s.sampleRate = audio_recorder::kSampleRate;
  s.numberOfChannels = 1;
  // Linear PCM has no encoder, so it returns before the bit rate and encoder hints below are set.
  if (encoding == ENC_PCM) {
    s.formatID = media::kAudioFormatLinearPCM;
    s.linearPCMBitDepth = 16;
    s.linearPCMIsBigEndian = false;
    s.linearPCMIsFloat = false;
    return s;
  }
  switch (encoding) {
    case ENC_AAC: s.formatID = media::kAudioFormatMPEG4AAC; break;
    case ENC_ALAC: s.formatID = media::kAudioFormatAppleLossless; break;
    case ENC_ILBC: s.formatID = media::kAudioFormatiLBC; break;
    case ENC_ULAW: s.formatID = media::kAudioFormatULaw; break;
    // Takes ENC_IMA4 and also any number outside the enum, which `setRecordEncoding` accepts
    // unchecked.
    default: s.formatID = media::kAudioFormatAppleIMA4; break;
  }
  s.encoderBitRate = audio_recorder::kCompressedBitRate;
  s.encoderBitDepthHint = 16;
  s.encoderAudioQuality = media::AudioQuality::High;
  return s;
}

void AudioRecorder::startRecording(const std::string& url) {
  foundation::log::info("startRecording");
  // The old recorder is destroyed before a new one is made, as both may use the same file.
  audioRecorder_.reset();
  media::AudioSession::sharedInstance().setCategory(media::kAudioSessionCategoryRecord);
  audioRecorder_ = std::make_unique<media::SoundRecorder>(media::pathOfFileURL(url), settingsFor(recordEncoding_));
  if (auto error = audioRecorder_->prepareToRecord()) {
    char line[512];
    std::snprintf(line, sizeof line, "Error: %s [%4.4s])", error->localizedDescription.c_str(),
                  audio_recorder::fourChars(error->code).c_str());
    foundation::log::info(line);
  } else {
    audioRecorder_->record();
  }
  foundation::log::info("recording");
}

void AudioRecorder::stopRecording() {
  if (audioRecorder_) audioRecorder_->stop();
}

void AudioRecorder::playRecording(const std::string& url) {
  media::AudioSession::sharedInstance().setCategory(media::kAudioSessionCategoryPlayback);
  const std::string address = url.rfind("file://", 0) == 0 || url.empty() || url.front() != '/' ? url : "file://" + url;
  audioPlayer_ = media::Player::playerWithURL(address);
  audioPlayer_->play();
}

void AudioRecorder::stopPlaying() {
  if (audioPlayer_) audioPlayer_->pause();
}
