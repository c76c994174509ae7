#include "view/content/GraphicLiveController.h"

#include "lib/DataCenter/ContentModel.h"
#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(GraphicLiveController::kInterfaceFile,
                              [] { return std::make_shared<GraphicLiveController>(); });
  return true;
}();

}  // namespace

GraphicLiveController::GraphicLiveController() : StandInController(kInterfaceFile, "图文直播") {}

GraphicLiveController::~GraphicLiveController() = default;

void GraphicLiveController::setCatid(const std::string& value) {
  catid_ = value;
  recordInput("catid", value);
}

void GraphicLiveController::setContentModel(const std::shared_ptr<ContentModel>& value) {
  contentModel_ = value;
  recordInput("contentModel", describe(value));
}

void GraphicLiveController::setIsTopic(bool value) {
  isTopic_ = value;
  recordInput("isTopic", value);
}

void GraphicLiveController::setIsFromPush(bool value) {
  isFromPush_ = value;
  recordInput("isFromPush", value);
}

void GraphicLiveController::setIsTop(bool value) {
  isTop_ = value;
  recordInput("isTop", value);
}

void GraphicLiveController::setIsRelation(bool value) {
  isRelation_ = value;
  recordInput("isRelation", value);
}

void GraphicLiveController::setIsGuess(bool value) {
  isGuess_ = value;
  recordInput("isGuess", value);
}
