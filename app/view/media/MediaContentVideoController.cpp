#include "view/media/MediaContentVideoController.h"

#include "view/media/MediaVodTabs.h"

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

void MediaContentVideoController::viewDidLoad() {
  StandInController::viewDidLoad();
  tabs_ = MediaVodTabs::attach(*this, catid_, contentid_);
}

void MediaContentVideoController::viewWillAppear(bool animated) {
  StandInController::viewWillAppear(animated);
  if (tabs_) tabs_->start();
}

void MediaContentVideoController::viewWillDisappear(bool animated) {
  StandInController::viewWillDisappear(animated);
  // The player plays while the page is in view.
  if (tabs_) tabs_->stop();
}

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
