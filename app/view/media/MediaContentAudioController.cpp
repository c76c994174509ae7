#include "view/media/MediaContentAudioController.h"

#include "lib/DataCenter/ContentModel.h"
#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(MediaContentAudioController::kInterfaceFile,
                              [] { return std::make_shared<MediaContentAudioController>(); });
  return true;
}();

}  // namespace

MediaContentAudioController::MediaContentAudioController() : StandInController(kInterfaceFile, "音频") {}

MediaContentAudioController::~MediaContentAudioController() = default;

void MediaContentAudioController::setCatid(const std::string& value) {
  catid_ = value;
  recordInput("catid", value);
}

void MediaContentAudioController::setContentid(const std::string& value) {
  contentid_ = value;
  recordInput("contentid", value);
}

void MediaContentAudioController::setContentModel(const std::shared_ptr<ContentModel>& value) {
  contentModel_ = value;
  recordInput("contentModel", describe(value));
}

void MediaContentAudioController::setIsFromPush(bool value) {
  isFromPush_ = value;
  recordInput("isFromPush", value);
}

void MediaContentAudioController::setIsTop(bool value) {
  isTop_ = value;
  recordInput("isTop", value);
}

void MediaContentAudioController::setIsRelation(bool value) {
  isRelation_ = value;
  recordInput("isRelation", value);
}

void MediaContentAudioController::setIsGuess(bool value) {
  isGuess_ = value;
  recordInput("isGuess", value);
}
