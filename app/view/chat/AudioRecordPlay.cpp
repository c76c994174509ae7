#include "view/chat/AudioRecordPlay.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/media/AudioSession.h"

namespace {
// What the platform reports for bytes that are no audio file it knows ('typ?').
constexpr const char* kKqUnsupportedFile = "The operation couldn’t be completed. (OSStatus error 1954115647.)";

std::string kqFilled(const char* format, const std::string& value) {
  std::string text = format;
  auto at = text.find("%@");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}
}  // namespace

AudioRecordPlay& AudioRecordPlay::sharedInstance() {
  static AudioRecordPlay instance;
  return instance;
}

AudioRecordPlay::AudioRecordPlay() {
  std::shared_ptr<const media::Error> error;
  auto& session = media::AudioSession::sharedInstance();
  if (!session.setCategory(media::kAudioSessionCategoryPlayAndRecord, &error) || !session.setActive(true, &error))
    foundation::log::error(kqFilled("Error creating session: %@", error ? error->localizedDescription : ""));
}

std::string AudioRecordPlay::pathOfFileUrl(const std::string& fileUrl) {
  constexpr std::string_view kScheme = "file://";
  return fileUrl.starts_with(kScheme) ? fileUrl.substr(kScheme.size()) : fileUrl;
}

bool AudioRecordPlay::isPlayableAudio(const std::string& bytes) {
  auto has = [&](size_t at, std::string_view tag) { return bytes.size() >= at + tag.size() && bytes.compare(at, tag.size(), tag) == 0; };
  if (has(0, "RIFF") && has(8, "WAVE")) return true;
  if (has(0, "caff")) return true;
  if (has(0, "ID3")) return true;
  // An MPEG audio frame header: eleven set sync bits, a layer other than the reserved one.
  if (bytes.size() >= 4) {
    auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (b0 == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x06) != 0) return true;
  }
  return false;
}

void AudioRecordPlay::startRecording(const std::string& fileUrl) {
  if (recorder_) recorder_->stop();
  recorder_ = std::make_unique<media::Microphone>();
  // The recorder's own errors are not examined; the stand-in's are logged.
  if (auto error = recorder_->startRecording(pathOfFileUrl(fileUrl), media::Microphone::FileFormat::Caf))
    foundation::log::error(*error);
}

void AudioRecordPlay::Stop() {
  if (recorder_) recorder_->stop();
}

bool AudioRecordPlay::isRecording() const { return recorder_ && recorder_->isRecording(); }

void AudioRecordPlay::dropPlayer() {
  if (endObserver_) foundation::NotificationCenter::defaultCenter().removeObserver(endObserver_);
  endObserver_.reset();
  if (player_ && statusObserver_ && player_->currentItem()) player_->currentItem()->removeObserver(statusObserver_);
  statusObserver_.reset();
  if (player_) player_->pause();
  player_.reset();
  ended_ = false;
}

int AudioRecordPlay::play(const std::string& fileUrl, int64_t tag) {
  tag_ = tag;
  dropPlayer();
  std::string path = pathOfFileUrl(fileUrl);
  std::string bytes;
  if (!foundation::paths::readFile(path, bytes) || !isPlayableAudio(bytes)) {
    foundation::log::error(kqFilled(kPlayerFailedFormat, kKqUnsupportedFile));
    return 0;
  }
  player_ = media::Player::playerWithURL(path);
  auto item = player_->currentItem();
  if (item) {
    endObserver_ = media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, item,
                                                  [this](const foundation::Notification&) {
                                                    ended_ = true;
                                                    audioPlayerDidFinishPlaying(true);
                                                  });
    // A file the back end cannot open fails as a player that could not be made: logged, no call.
    std::weak_ptr<media::PlayerItem> weakItem = item;
    statusObserver_ = item->addObserver("status", media::ObservingOptionNew, [this, weakItem](const media::Change&) {
      auto failed = weakItem.lock();
      if (!failed || failed->status() != media::PlayerItemStatus::Failed) return;
      foundation::log::error(
          kqFilled(kPlayerFailedFormat, failed->error() ? failed->error()->localizedDescription : kKqUnsupportedFile));
      ended_ = true;
    });
  }
  player_->setVolume(1.0f);
  media::AudioSession::sharedInstance().overrideOutputAudioPort(media::AudioSessionPortOverride::Speaker);
  player_->play();
  return 0;
}

bool AudioRecordPlay::isPlaying() const {
  return player_ && player_->rate() != 0 && !ended_;
}

void AudioRecordPlay::stopPlay() {
  if (!isPlaying()) return;
  player_->pause();
  ended_ = true;
  if (tag_ >= 0)
    if (auto d = delegate()) d->finishPlayer(tag_);
}

void AudioRecordPlay::audioPlayerDidFinishPlaying(bool) {
  if (tag_ >= 0)
    if (auto d = delegate()) d->finishPlayer(tag_);
}
