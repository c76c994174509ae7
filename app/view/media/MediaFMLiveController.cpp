#include "view/media/MediaFMLiveController.h"

#include "platform/ui/Nib.h"
#include "view/media/LiveModel.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(MediaFMLiveController::kInterfaceFile,
                              [] { return std::make_shared<MediaFMLiveController>(); });
  return true;
}();

}  // namespace

MediaFMLiveController::MediaFMLiveController() : StandInController(kInterfaceFile, "电台直播") {}

MediaFMLiveController::~MediaFMLiveController() = default;

void MediaFMLiveController::setLiveModel(const std::shared_ptr<LiveModel>& value) {
  liveModel_ = value;
  recordInput("liveModel", value ? Json(value->title.value_or(value->fc_name.value_or(""))) : Json(nullptr));
}
