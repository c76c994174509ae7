/*
 * Runs one recorder and one player side by side on a shared audio session. Starting either
 * replaces its predecessor. Playback ends by the end notification, by stopPlay() or by a failed
 * item status, and each sets `ended_`; the first two also tell the delegate, with the tag given to
 * play(). The player's callbacks capture this object, so they are removed before the player is let
 * go.
 */
#include "view/chat/AudioRecordPlay.h"

#include "view/common/AlertTool.h"
#include "view/common/ScreenServices.h"

#include "platform/foundation/Logger.h"
#include "platform/media/AudioSession.h"

namespace {
// Replaces the first "%@" only; a format without one is returned unchanged.
std::string kqFilled(const char* format, const std::string& value) {
  std::string text = format;
  auto at = text.find("%@");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}
}  // namespace

AudioRecordPlay& AudioRecordPlay::sharedInstance() { return ScreenServices::current().audioRecordPlay(); }

AudioRecordPlay::AudioRecordPlay() {
  std::shared_ptr<const media::Error> error;
  auto& session = media::AudioSession::sharedInstance();
  // Activation is tried only after the category was accepted. A failure is logged and the object
  // is still usable.
  if (!session.setCategory(media::kAudioSessionCategoryPlayAndRecord, &error) || !session.setActive(true, &error))
    foundation::log::error(kqFilled("Error creating session: %@", error ? error->localizedDescription : ""));
}

AudioRecordPlay::~AudioRecordPlay() {
  Stop();
  dropPlayer();
}

std::string AudioRecordPlay::pathOfFileUrl(const std::string& fileUrl) {
  constexpr std::string_view kScheme = "file://";
  return fileUrl.starts_with(kScheme) ? fileUrl.substr(kScheme.size()) : fileUrl;
}

std::string AudioRecordPlay::failureText(const media::Error* error) {
  const std::string description = error ? error->localizedDescription : std::string();
  const std::string reason = error ? error->localizedFailureReason : std::string();
  if (description.empty() && reason.empty()) return "the player gave no reason";
  if (reason.empty() || reason == description) return description;
  if (description.empty()) return reason;
  // Both parts are present and differ here: "Cannot open" and "Bad header" give "Cannot open (Bad
  // header)".
  return description + " (" + reason + ")";
}

bool AudioRecordPlay::startRecording(const std::string& fileUrl) {
  // The earlier recording is stopped before its recorder is replaced. The new recorder and the
  // cleared flag make recordingFailed() speak of this recording alone.
  if (recorder_) recorder_->stop();
  recorder_ = std::make_unique<media::Microphone>();
  startFailed_ = false;
  if (auto started = recorder_->startRecording(pathOfFileUrl(fileUrl), media::Microphone::FileFormat::Caf); !started) {
    foundation::log::error(started.error());
    startFailed_ = true;
  }
  return !startFailed_;
}

bool AudioRecordPlay::recordingFailed() const { return startFailed_ || (recorder_ && recorder_->writeFailed()); }

// The recorder is kept after stopping, so recordingFailed() can still report a write error.
void AudioRecordPlay::Stop() {
  if (recorder_) recorder_->stop();
}

bool AudioRecordPlay::isRecording() const { return recorder_ && recorder_->isRecording(); }

// Does not call the delegate: a clip replaced by play() gets no finishPlayer(). Observers go
// first, while the player can still give its item; `ended_` is reset for the next clip.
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
  // Whether the file holds sound is the decoder's to judge, whatever its first bytes: a file it
  // cannot open fails the item with the decoder's own reason, logged below.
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
      foundation::log::error(kqFilled(kPlayerFailedFormat, failureText(failed->error().get())));
      // Makes isPlaying() false whatever the rate says, so a later stopPlay() does nothing for
      // this clip.
      ended_ = true;
      // A tap that plays nothing is told why.
      AlertTool::showErrorHUD(kUnplayableText);
    });
  }
  player_->setVolume(1.0f);
  // Requested for every clip, because a session that also records may otherwise use the earpiece
  // on phones.
  media::AudioSession::sharedInstance().overrideOutputAudioPort(media::AudioSessionPortOverride::Speaker);
  player_->play();
  return 0;
}

// `ended_` overrides the rate, which may not yet be 0 when the end is announced.
bool AudioRecordPlay::isPlaying() const { return player_ && player_->rate() != 0 && !ended_; }

// The early return keeps a clip that has already ended from being reported twice.
void AudioRecordPlay::stopPlay() {
  if (!isPlaying()) return;
  player_->pause();
  ended_ = true;
  // A negative tag plays without a report. The locked pointer keeps the delegate alive during the
  // call.
  if (tag_ >= 0)
    if (auto d = delegate()) d->finishPlayer(tag_);
}

void AudioRecordPlay::audioPlayerDidFinishPlaying(bool) {
  if (tag_ >= 0)
    if (auto d = delegate()) d->finishPlayer(tag_);
}
