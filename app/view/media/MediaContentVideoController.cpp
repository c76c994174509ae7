#include "view/media/MediaContentVideoController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(MediaContentVideoController::kInterfaceFile,
                              [] { return std::make_shared<MediaContentVideoController>(); });
  return true;
}();

}  // namespace

MediaContentVideoController::MediaContentVideoController() : StandInController(kInterfaceFile, "点播") {}

MediaContentVideoController::~MediaContentVideoController() = default;

void MediaContentVideoController::setCatid(const std::string& value) {
  catid_ = value;
  recordInput("catid", value);
}

void MediaContentVideoController::setContentid(const std::string& value) {
  contentid_ = value;
  recordInput("contentid", value);
}

void MediaContentVideoController::setNowTime(int64_t value) {
  nowTime_ = value;
  recordInput("nowTime", value);
}

void MediaContentVideoController::setIsTop(bool value) {
  isTop_ = value;
  recordInput("isTop", value);
}

void MediaContentVideoController::setIsFromPush(bool value) {
  isFromPush_ = value;
  recordInput("isFromPush", value);
}

void MediaContentVideoController::setIsRelation(bool value) {
  isRelation_ = value;
  recordInput("isRelation", value);
}

void MediaContentVideoController::setIsGuess(bool value) {
  isGuess_ = value;
  recordInput("isGuess", value);
}
