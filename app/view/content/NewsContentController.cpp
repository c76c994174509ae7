#include "view/content/NewsContentController.h"

#include "lib/DataCenter/ContentModel.h"
#include "platform/ui/Nib.h"
#include "view/common/PzNavigationController.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(NewsContentController::kInterfaceFile,
                              [] { return std::make_shared<NewsContentController>(); });
  return true;
}();

}  // namespace

NewsContentController::NewsContentController() : StandInController(kInterfaceFile, "正文") {}

NewsContentController::~NewsContentController() = default;

void NewsContentController::setCatid(const std::string& value) {
  catid_ = value;
  recordInput("catid", value);
}

void NewsContentController::setContentid(const std::string& value) {
  contentid_ = value;
  recordInput("contentid", value);
}

void NewsContentController::setContentModel(const std::shared_ptr<ContentModel>& value) {
  contentModel_ = value;
  recordInput("contentModel", describe(value));
}

void NewsContentController::setIsTopic(bool value) {
  isTopic_ = value;
  recordInput("isTopic", value);
}

void NewsContentController::setIsFromPush(bool value) {
  isFromPush_ = value;
  recordInput("isFromPush", value);
}

void NewsContentController::setIsTop(bool value) {
  isTop_ = value;
  recordInput("isTop", value);
}

void NewsContentController::setIsRelation(bool value) {
  isRelation_ = value;
  recordInput("isRelation", value);
}

void NewsContentController::setIsGuess(bool value) {
  isGuess_ = value;
  recordInput("isGuess", value);
}

void NewsContentController::viewWillAppear(bool animated) {
  StandInController::viewWillAppear(animated);
  if (auto* nav = dynamic_cast<PzNavigationController*>(navigationController()))
    nav->setPzDelegate(std::shared_ptr<PzNavigationControllerDelegate>(
        std::static_pointer_cast<NewsContentController>(shared_from_this())));
}
