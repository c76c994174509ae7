#pragma once

#include "view/common/StandInController.h"

#include <memory>

class LiveModel;

// The television schedule pager of one channel.
class MediaPlaybillController : public StandInController {
 public:
  MediaPlaybillController();
  ~MediaPlaybillController() override;

  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(const std::shared_ptr<LiveModel>& value);

 private:
  std::shared_ptr<LiveModel> liveModel_;
};
