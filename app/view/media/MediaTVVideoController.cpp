#include "view/media/MediaTVVideoController.h"

#include "platform/ui/Nib.h"
#include "view/common/AlertTool.h"
#include "view/media/LiveModel.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(MediaTVVideoController::kInterfaceFile,
                              [] { return std::make_shared<MediaTVVideoController>(); });
  return true;
}();

}  // namespace

MediaTVVideoController::MediaTVVideoController() : StandInController(kInterfaceFile, "直播") {}

MediaTVVideoController::~MediaTVVideoController() = default;

void MediaTVVideoController::setCatid(const std::string& value) {
  catid_ = value;
  recordInput("catid", value);
}

void MediaTVVideoController::setContentid(const std::string& value) {
  contentid_ = value;
  recordInput("contentid", value);
}

void MediaTVVideoController::setIsLiveJump(bool value) {
  isLiveJump_ = value;
  recordInput("isLiveJump", value);
}

void MediaTVVideoController::setLiveModel(const std::shared_ptr<LiveModel>& value) {
  liveModel_ = value;
  recordInput("liveModel", value ? Json(value->title.value_or("")) : Json(nullptr));
}

bool MediaTVVideoController::isCanActiveTab(int64_t index) {
  if (index != 2) return true;
  // No schedule has been loaded for this channel.
  AlertTool::showMessage("暂无回放节目单");
  return false;
}
