#include "view/media/MediaPlaybillController.h"

#include "view/media/LiveModel.h"

MediaPlaybillController::MediaPlaybillController() : StandInController("", "节目单") {}

MediaPlaybillController::~MediaPlaybillController() = default;

void MediaPlaybillController::setLiveModel(const std::shared_ptr<LiveModel>& value) {
  liveModel_ = value;
  recordInput("liveModel", value ? Json(value->title.value_or(value->fc_name.value_or(""))) : Json(nullptr));
}
